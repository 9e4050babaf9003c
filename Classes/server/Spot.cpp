/*
 * Turns one row of the spot table into a Spot. A constant table pairs each column name with a
 * member and the kind of value to read, and RecordReader walks it over the row. SpotSet calls this
 * once for each row of a reply. The setters below replace single values afterwards and touch no
 * other member.
 */
#include "Classes/server/Spot.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<Spot> Spot::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // A new column needs a member in Spot.h and an entry here whose kind suits that member's type.
    // The strings are the server's column names, so renaming a member must leave its string alone.
    // The status entry takes the whole row because Status looks up "spot_status" among the row's
    // own columns, not in a nested record.
    static constexpr RecordField<Spot> kFields[] = {
        Reader::field<Kind::Integer, &Spot::spot_id_>("spot_id"),
        Reader::field<Kind::Text, &Spot::name_>("name"),
        Reader::field<Kind::Integer, &Spot::type_>("type"),
        Reader::field<Kind::Double, &Spot::distance_>("distance"),
        Reader::field<Kind::Double, &Spot::lat_>("lat"),
        Reader::field<Kind::Double, &Spot::lon_>("lon"),
        Reader::field<Kind::Integer, &Spot::provider_>("provider"),
        Reader::field<Kind::Integer, &Spot::region_id_>("region_id"),
        Reader::field<Kind::Flag, &Spot::is_favorite_>("is_favorite"),
        Reader::field<Kind::Flag, &Spot::wind_alert_exists_>("wind_alert_exists"),
        Reader::field<Kind::Flag, &Spot::wind_alert_active_>("wind_alert_active"),
        Reader::field<Kind::Text, &Spot::timestamp_>("timestamp"),
        Reader::field<Kind::Double, &Spot::avg_>("avg"),
        Reader::field<Kind::Double, &Spot::lull_>("lull"),
        Reader::field<Kind::Double, &Spot::gust_>("gust"),
        Reader::field<Kind::Integer, &Spot::dir_>("dir"),
        Reader::field<Kind::Text, &Spot::dir_text_>("dir_text"),
        Reader::field<Kind::Double, &Spot::atemp_>("atemp"),
        Reader::field<Kind::Double, &Spot::wtemp_>("wtemp"),
        Reader::field<Kind::WholeRow, &Spot::status_>(""),
        Reader::field<Kind::Text, &Spot::spot_message_>("spot_message"),
        Reader::field<Kind::Text, &Spot::source_message_>("source_message"),
        Reader::field<Kind::Double, &Spot::rank_>("rank"),
        Reader::field<Kind::Integer, &Spot::fav_sort_order_>("fav_sort_order"),
        Reader::field<Kind::Double, &Spot::wave_height_>("wave_height"),
        Reader::field<Kind::Double, &Spot::wave_period_>("wave_period"),
        Reader::field<Kind::Text, &Spot::current_time_local_>("current_time_local"),
        Reader::field<Kind::Double, &Spot::pres_>("pres"),
        Reader::field<Kind::Text, &Spot::timezone_>("timezone"),
        Reader::field<Kind::Integer, &Spot::fav_spot_id_>("fav_spot_id"),
        Reader::field<Kind::Text, &Spot::wind_desc_>("wind_desc"),
        Reader::field<Kind::Object, &Spot::favorite_lists_>("favorite_lists"),
    };
    // The record starts from the member initialisers in Spot.h: zeros, false flags, absent texts
    // and a null status.
    auto record = std::make_shared<Spot>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

// The text setters take their argument by value and move it in, so a caller that gives up its
// string pays for no copy. None makes the text absent, which is different from an empty string.
void Spot::setName(std::optional<std::string> name) {
    name_ = std::move(name);
}

void Spot::setTimestamp(std::optional<std::string> timestamp) {
    timestamp_ = std::move(timestamp);
}

void Spot::setDir_text(std::optional<std::string> dir_text) {
    dir_text_ = std::move(dir_text);
}

// The Status is shared, not copied: a later change made through another holder's pointer shows
// here too. A null pointer removes the status.
void Spot::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}

void Spot::setSpot_message(std::optional<std::string> spot_message) {
    spot_message_ = std::move(spot_message);
}

void Spot::setSource_message(std::optional<std::string> source_message) {
    source_message_ = std::move(source_message);
}

void Spot::setCurrent_time_local(std::optional<std::string> current_time_local) {
    current_time_local_ = std::move(current_time_local);
}

void Spot::setTimezone(std::optional<std::string> timezone) {
    timezone_ = std::move(timezone);
}

void Spot::setWind_desc(std::optional<std::string> wind_desc) {
    wind_desc_ = std::move(wind_desc);
}
