/*
 * Fills a profile from a reply dictionary through one table that pairs each key with a member and
 * a kind, which RecordReader walks in order. The kind decides what a missing or null value
 * becomes, so code that reads a profile depends on the choices made here. The setters move their
 * by-value argument into place.
 */
#include "Classes/server/Profile.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/RecordReader.h"

std::shared_ptr<Profile> Profile::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // A kind must fit its member's type, or a static assertion in RecordReader stops the build.
    // The kind also sets the marks: "views" gives 0 when absent and -9999 when null, while a null
    // "lat_center" gives -9999.9. A new member needs its own row, or it keeps its initial value.
    static constexpr RecordField<Profile> kFields[] = {
        Reader::field<Kind::Integer, &Profile::profile_id_>("profile_id"),
        Reader::field<Kind::Text, &Profile::name_>("name"),
        Reader::field<Kind::Flag, &Profile::master_>("master"),
        Reader::field<Kind::Flag, &Profile::alerts_enabled_>("alerts_enabled"),
        Reader::field<Kind::Text, &Profile::created_by_>("created_by"),
        Reader::field<Kind::Text, &Profile::date_created_>("date_created"),
        Reader::field<Kind::Double, &Profile::lat_center_>("lat_center"),
        Reader::field<Kind::Double, &Profile::lon_center_>("lon_center"),
        Reader::field<Kind::Double, &Profile::lat_max_>("lat_max"),
        Reader::field<Kind::Double, &Profile::lat_min_>("lat_min"),
        Reader::field<Kind::Double, &Profile::lon_max_>("lon_max"),
        Reader::field<Kind::Double, &Profile::lon_min_>("lon_min"),
        Reader::field<Kind::Integer, &Profile::views_>("views"),
        Reader::field<Kind::Text, &Profile::activity_>("activity"),
        Reader::field<Kind::Flag, &Profile::my_profile_>("my_profile"),
        Reader::field<Kind::Integer, &Profile::follower_count_>("follower_count"),
        Reader::field<Kind::Integer, &Profile::spot_count_>("spot_count"),
        Reader::field<Kind::Integer, &Profile::current_cond_count_>("current_cond_count"),
        Reader::field<Kind::Integer, &Profile::model_table_count_>("model_table_count"),
        Reader::field<Kind::Integer, &Profile::stats_count_>("stats_count"),
        Reader::field<Kind::Integer, &Profile::archive_count_>("archive_count"),
        Reader::field<Kind::Integer, &Profile::map_count_>("map_count"),
        Reader::field<Kind::Text, &Profile::description_>("description"),
        Reader::field<Kind::RecordList, &Profile::containers_>("containers"),
    };
    auto record = std::make_shared<Profile>();
    // Each row writes its member even when the key is absent. "containers" gets one record per
    // array element, and anything but an array makes it empty.
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Profile::setName(std::optional<std::string> name) {
    name_ = std::move(name);
}

void Profile::setCreated_by(std::optional<std::string> created_by) {
    created_by_ = std::move(created_by);
}

void Profile::setDate_created(std::optional<std::string> date_created) {
    date_created_ = std::move(date_created);
}

void Profile::setActivity(std::optional<std::string> activity) {
    activity_ = std::move(activity);
}

void Profile::setDescription(std::optional<std::string> description) {
    description_ = std::move(description);
}

// Replaces the whole list and leaves the counts as they were.
void Profile::setContainers(std::vector<std::shared_ptr<Container>> containers) {
    containers_ = std::move(containers);
}
