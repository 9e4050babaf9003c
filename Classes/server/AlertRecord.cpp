/*
 * Builds the record of one sent message from a dictionary and defines the setters that are not
 * inline. The table in initWithDictionary is the single place where the reply's keys meet the
 * members, so a renamed key is changed there alone.
 */
#include "Classes/server/AlertRecord.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<AlertRecord> AlertRecord::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // "alert_id" is kept as the JSON value it arrives as, while the two spot ids are read as
    // integers. The sending time and both timezone entries are taken as text and are not parsed
    // here.
    static constexpr RecordField<AlertRecord> kFields[] = {
        Reader::field<Kind::Object, &AlertRecord::alert_id_>("alert_id"),
        Reader::field<Kind::Int, &AlertRecord::fav_spot_id_>("fav_spot_id"),
        Reader::field<Kind::Object, &AlertRecord::is_fx_alert_>("is_fx_alert"),
        Reader::field<Kind::Text, &AlertRecord::name_>("name"),
        Reader::field<Kind::Int, &AlertRecord::spot_id_>("spot_id"),
        Reader::field<Kind::Text, &AlertRecord::time_sent_>("time_sent"),
        Reader::field<Kind::Text, &AlertRecord::timezone_>("timezone"),
        Reader::field<Kind::Text, &AlertRecord::timezone_short_>("timezone_short"),
    };
    auto record = std::make_shared<AlertRecord>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void AlertRecord::setAlert_id(std::shared_ptr<const fnd::Value> alert_id) {
    // Only the pointer is moved in, so the record shares the value with other holders of it.
    alert_id_ = std::move(alert_id);
}

void AlertRecord::setIs_fx_alert(std::shared_ptr<const fnd::Value> is_fx_alert) {
    is_fx_alert_ = std::move(is_fx_alert);
}

void AlertRecord::setName(std::optional<std::string> name) {
    // Passing std::nullopt clears the name, which differs from storing an empty text.
    name_ = std::move(name);
}

void AlertRecord::setTime_sent(std::optional<std::string> time_sent) {
    time_sent_ = std::move(time_sent);
}

void AlertRecord::setTimezone(std::optional<std::string> timezone) {
    timezone_ = std::move(timezone);
}

void AlertRecord::setTimezone_short(std::optional<std::string> timezone_short) {
    timezone_short_ = std::move(timezone_short);
}
