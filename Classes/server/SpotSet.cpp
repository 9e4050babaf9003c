/*
 * Turns a spot-set reply into its spots and the data about the search. The spots arrive as a
 * table, column names in one list and rows of values in another, so a custom reader joins the two
 * while the other fields are read straight from their keys. It also notes whether the table had a
 * usable shape, which lets a caller tell a reply without spots from one that could not be read.
 */
#include "Classes/server/SpotSet.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"
#include "Classes/server/Spot.h"
#include "Classes/server/Status.h"

std::shared_ptr<SpotSet> SpotSet::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The spots entry names only "data_values"; its reader fetches "data_names" itself. The alerts
    // setting and the centre position have no entry, so they stay absent until their setters are
    // called.
    static constexpr RecordField<SpotSet> kFields[] = {
        Reader::custom<SpotSet>("data_values", &SpotSet::readSpots),
        Reader::field<Kind::Record, &SpotSet::status_>("status"),
        Reader::field<Kind::Double, &SpotSet::search_lat_>("search_lat"),
        Reader::field<Kind::Double, &SpotSet::search_lon_>("search_lon"),
        Reader::field<Kind::Integer, &SpotSet::accuracy_>("accuracy"),
        Reader::field<Kind::Integer, &SpotSet::search_dist_>("search_dist"),
        Reader::field<Kind::Integer, &SpotSet::spot_count_>("spot_count"),
        Reader::field<Kind::Integer, &SpotSet::num_per_page_>("num_per_page"),
        Reader::field<Kind::Integer, &SpotSet::page_>("page"),
        Reader::field<Kind::Text, &SpotSet::units_temp_>("units_temp"),
        Reader::field<Kind::Text, &SpotSet::units_wind_>("units_wind"),
        Reader::field<Kind::Text, &SpotSet::units_distance_>("units_distance"),
        Reader::field<Kind::Text, &SpotSet::current_time_utc_>("current_time_utc"),
        Reader::field<Kind::Text, &SpotSet::current_time_local_>("current_time_local"),
        Reader::field<Kind::Text, &SpotSet::profile_name_>("profile_name"),
        Reader::field<Kind::Integer, &SpotSet::profile_id_>("profile_id"),
    };
    auto record = std::make_shared<SpotSet>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

// Replaces the list but leaves the unreadable mark as the last read of a reply set it.
void SpotSet::setSpots(std::vector<std::shared_ptr<Spot>> spots) {
    spots_ = std::move(spots);
}

void SpotSet::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}

void SpotSet::setUnits_temp(std::optional<std::string> units_temp) {
    units_temp_ = std::move(units_temp);
}

void SpotSet::setUnits_wind(std::optional<std::string> units_wind) {
    units_wind_ = std::move(units_wind);
}

void SpotSet::setUnits_distance(std::optional<std::string> units_distance) {
    units_distance_ = std::move(units_distance);
}

void SpotSet::setCurrent_time_utc(std::optional<std::string> current_time_utc) {
    current_time_utc_ = std::move(current_time_utc);
}

void SpotSet::setCurrent_time_local(std::optional<std::string> current_time_local) {
    current_time_local_ = std::move(current_time_local);
}

void SpotSet::setProfile_name(std::optional<std::string> profile_name) {
    profile_name_ = std::move(profile_name);
}

void SpotSet::setProfile_alerts_enabled(std::optional<double> profile_alerts_enabled) {
    profile_alerts_enabled_ = std::move(profile_alerts_enabled);
}

// None means that no centre is known, which 0 could not express, being a valid latitude.
void SpotSet::setCenter_lat(std::optional<double> center_lat) {
    center_lat_ = std::move(center_lat);
}

void SpotSet::setCenter_lon(std::optional<double> center_lon) {
    center_lon_ = std::move(center_lon);
}

void SpotSet::setSpotsWithNames(const fnd::Value& names, const fnd::Value& values) {
    // Filled aside and moved in at the end, so an exception while a row is read leaves the
    // previous spots in place.
    std::vector<std::shared_ptr<Spot>> spots;
    // The names are indexed once for the whole table instead of once for each row.
    const KRDataRow::ColumnIndex columns = KRDataRow::indexColumns(names);
    if (!columns.empty() && values.is_array()) {
        spots.reserve(values.size());
        // With the names "spot_id" and "avg", the row [1034, 12.5] gives a spot with id 1034 and
        // average 12.5. Each entry adds a Spot, even one that is not a list, so positions in the
        // result match those in the table.
        for (const fnd::Value& row : values) {
            spots.push_back(Spot::initWithDictionary(KRDataRow(columns, row)));
        }
    }
    // Also reached when there are no columns or no rows: the old spots are then replaced by an
    // empty list.
    spots_ = std::move(spots);
}

void SpotSet::readSpots(SpotSet& record, const KRDataRow& row, std::string_view key) {
    // Stands in for a missing list, so setSpotsWithNames can take references and needs no null
    // checks.
    static const fnd::Value kNoColumns;
    const fnd::Value* names = row.find("data_names");
    const fnd::Value* values = row.find(key);
    record.setSpotsWithNames(names ? *names : kNoColumns, values ? *values : kNoColumns);
    // A missing or null table is a reply without spots; one of another
    // shape is a reply that could not be read.
    const auto isListOr = [](const fnd::Value* value, auto&& eachFits) {
        // The pointer test must come first, since the later ones dereference it. An empty list
        // passes, because all_of holds when there is nothing to check.
        return value == nullptr || value->is_null() ||
               (value->is_array() && std::all_of(value->begin(), value->end(), eachFits));
    };
    // One name that is not a string makes the whole table count as unreadable.
    const bool namesReadable = isListOr(names, [](const fnd::Value& name) { return name.is_string(); });
    const bool rowsReadable = isListOr(values, [](const fnd::Value& entry) { return entry.is_array(); });
    // Assigned on each read, so a good table clears an earlier mark. For the rows [[1034], 7] it
    // becomes true, though spots were added for both entries.
    record.unreadableSpots_ = !namesReadable || !rowsReadable;
}
