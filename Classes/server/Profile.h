/*
 * Holds one profile as plain values, filled from a reply by initWithDictionary and then read or
 * replaced through getters and setters. A setter changes its own member alone: the counts do not
 * follow the container list, nor the bounds the centre. The class has no lock, so an object that
 * one thread changes while others read it needs one from outside.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"

// The declaration is enough here because the list holds shared pointers; code that looks inside a
// container needs its full type.
class Container;

// One profile of an account with its saved map views and forecasts.
class Profile {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Profile> initWithDictionary(const KRDataRow& dictionary);

    // 0 when the reply had no id and -9999 when it sent null.
    std::int64_t profile_id() const { return profile_id_; }
    void setProfile_id(std::int64_t profile_id) { profile_id_ = profile_id; }
    // The text getters return references into the record, so a result must not outlive it and
    // shows what a later setter stores. None covers both an absent key and a null.
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    // An absent flag and a null one both read as false, so the two cannot be told apart here.
    bool master() const { return master_; }
    void setMaster(bool master) { master_ = master; }
    bool alerts_enabled() const { return alerts_enabled_; }
    void setAlerts_enabled(bool alerts_enabled) { alerts_enabled_ = alerts_enabled; }
    const std::optional<std::string>& created_by() const { return created_by_; }
    void setCreated_by(std::optional<std::string> created_by);
    const std::optional<std::string>& date_created() const { return date_created_; }
    void setDate_created(std::optional<std::string> date_created);
    // In a record read from a reply, a coordinate of 0.0 may mean an absent key, and -9999.9 marks
    // a null or a number out of range; test for these before using it as a position.
    double lat_center() const { return lat_center_; }
    void setLat_center(double lat_center) { lat_center_ = lat_center; }
    double lon_center() const { return lon_center_; }
    void setLon_center(double lon_center) { lon_center_ = lon_center; }
    double lat_max() const { return lat_max_; }
    void setLat_max(double lat_max) { lat_max_ = lat_max; }
    double lat_min() const { return lat_min_; }
    void setLat_min(double lat_min) { lat_min_ = lat_min; }
    double lon_max() const { return lon_max_; }
    void setLon_max(double lon_max) { lon_max_ = lon_max; }
    double lon_min() const { return lon_min_; }
    void setLon_min(double lon_min) { lon_min_ = lon_min; }
    // Signed because a null count reads as -9999, which has to be left out of sums.
    std::int64_t views() const { return views_; }
    void setViews(std::int64_t views) { views_ = views; }
    const std::optional<std::string>& activity() const { return activity_; }
    void setActivity(std::optional<std::string> activity);
    bool my_profile() const { return my_profile_; }
    void setMy_profile(bool my_profile) { my_profile_ = my_profile; }
    std::int64_t follower_count() const { return follower_count_; }
    void setFollower_count(std::int64_t follower_count) { follower_count_ = follower_count; }
    std::int64_t spot_count() const { return spot_count_; }
    void setSpot_count(std::int64_t spot_count) { spot_count_ = spot_count; }
    std::int64_t current_cond_count() const { return current_cond_count_; }
    void setCurrent_cond_count(std::int64_t current_cond_count) { current_cond_count_ = current_cond_count; }
    std::int64_t model_table_count() const { return model_table_count_; }
    void setModel_table_count(std::int64_t model_table_count) { model_table_count_ = model_table_count; }
    std::int64_t stats_count() const { return stats_count_; }
    void setStats_count(std::int64_t stats_count) { stats_count_ = stats_count; }
    std::int64_t archive_count() const { return archive_count_; }
    void setArchive_count(std::int64_t archive_count) { archive_count_ = archive_count; }
    std::int64_t map_count() const { return map_count_; }
    void setMap_count(std::int64_t map_count) { map_count_ = map_count; }
    const std::optional<std::string>& description() const { return description_; }
    void setDescription(std::optional<std::string> description);
    // Refers to the record's own list, so setContainers ends the validity of iterators into it.
    const std::vector<std::shared_ptr<Container>>& containers() const { return containers_; }
    void setContainers(std::vector<std::shared_ptr<Container>> containers);

private:
    // The initial values equal what the reader stores for absent keys, so a new record and one
    // read from an empty dictionary hold the same.
    std::int64_t profile_id_ = 0;
    std::optional<std::string> name_;
    bool master_ = false;
    bool alerts_enabled_ = false;
    std::optional<std::string> created_by_;
    std::optional<std::string> date_created_;
    double lat_center_ = 0.0;
    double lon_center_ = 0.0;
    double lat_max_ = 0.0;
    double lat_min_ = 0.0;
    double lon_max_ = 0.0;
    double lon_min_ = 0.0;
    std::int64_t views_ = 0;
    std::optional<std::string> activity_;
    bool my_profile_ = false;
    std::int64_t follower_count_ = 0;
    std::int64_t spot_count_ = 0;
    std::int64_t current_cond_count_ = 0;
    std::int64_t model_table_count_ = 0;
    std::int64_t stats_count_ = 0;
    std::int64_t archive_count_ = 0;
    std::int64_t map_count_ = 0;
    std::optional<std::string> description_;
    // Copying a profile copies these pointers, so both copies then share the same containers.
    std::vector<std::shared_ptr<Container>> containers_;
};
