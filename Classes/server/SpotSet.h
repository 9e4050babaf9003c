#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

class Spot;
class Status;

// A spot-set reply: its spots, read whatever the reply's status, and its
// search, paging, unit and profile meta-data.
class SpotSet {
public:
    // The whole reply: first the spots, then the other fields.
    static std::shared_ptr<SpotSet> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<Spot>>& spots() const { return spots_; }
    void setSpots(std::vector<std::shared_ptr<Spot>> spots);
    // Replaces the spots with one per row of `values`, each row read through
    // the column names; values beyond the names are ignored and a row shorter
    // than the names lacks the missing columns. No names or no rows give no
    // spots.
    void setSpotsWithNames(const fnd::Value& names, const fnd::Value& values);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);
    // The reply carried its table of spots in a form that cannot be read
    // (the names or rows not lists, a row that is no list): its lack of
    // spots then says nothing about the stations.
    bool hasUnreadableSpots() const { return unreadableSpots_; }
    double search_lat() const { return search_lat_; }
    void setSearch_lat(double search_lat) { search_lat_ = search_lat; }
    double search_lon() const { return search_lon_; }
    void setSearch_lon(double search_lon) { search_lon_ = search_lon; }
    std::int64_t accuracy() const { return accuracy_; }
    void setAccuracy(std::int64_t accuracy) { accuracy_ = accuracy; }
    std::int64_t search_dist() const { return search_dist_; }
    void setSearch_dist(std::int64_t search_dist) { search_dist_ = search_dist; }
    std::int64_t spot_count() const { return spot_count_; }
    void setSpot_count(std::int64_t spot_count) { spot_count_ = spot_count; }
    std::int64_t num_per_page() const { return num_per_page_; }
    void setNum_per_page(std::int64_t num_per_page) { num_per_page_ = num_per_page; }
    std::int64_t page() const { return page_; }
    void setPage(std::int64_t page) { page_ = page; }
    const std::optional<std::string>& units_temp() const { return units_temp_; }
    void setUnits_temp(std::optional<std::string> units_temp);
    const std::optional<std::string>& units_wind() const { return units_wind_; }
    void setUnits_wind(std::optional<std::string> units_wind);
    const std::optional<std::string>& units_distance() const { return units_distance_; }
    void setUnits_distance(std::optional<std::string> units_distance);
    const std::optional<std::string>& current_time_utc() const { return current_time_utc_; }
    void setCurrent_time_utc(std::optional<std::string> current_time_utc);
    const std::optional<std::string>& current_time_local() const { return current_time_local_; }
    void setCurrent_time_local(std::optional<std::string> current_time_local);
    const std::optional<std::string>& profile_name() const { return profile_name_; }
    void setProfile_name(std::optional<std::string> profile_name);
    std::int64_t profile_id() const { return profile_id_; }
    void setProfile_id(std::int64_t profile_id) { profile_id_ = profile_id; }
    const std::optional<double>& profile_alerts_enabled() const { return profile_alerts_enabled_; }
    void setProfile_alerts_enabled(std::optional<double> profile_alerts_enabled);
    const std::optional<double>& center_lat() const { return center_lat_; }
    void setCenter_lat(std::optional<double> center_lat);
    const std::optional<double>& center_lon() const { return center_lon_; }
    void setCenter_lon(std::optional<double> center_lon);

private:
    static void readSpots(SpotSet& record, const KRDataRow& row, std::string_view key);

    std::vector<std::shared_ptr<Spot>> spots_;
    bool unreadableSpots_ = false;
    std::shared_ptr<Status> status_;
    double search_lat_ = 0.0;
    double search_lon_ = 0.0;
    std::int64_t accuracy_ = 0;
    std::int64_t search_dist_ = 0;
    std::int64_t spot_count_ = 0;
    std::int64_t num_per_page_ = 0;
    std::int64_t page_ = 0;
    std::optional<std::string> units_temp_;
    std::optional<std::string> units_wind_;
    std::optional<std::string> units_distance_;
    std::optional<std::string> current_time_utc_;
    std::optional<std::string> current_time_local_;
    std::optional<std::string> profile_name_;
    std::int64_t profile_id_ = 0;
    std::optional<double> profile_alerts_enabled_;
    std::optional<double> center_lat_;
    std::optional<double> center_lon_;
};
