/*
 * Converts an alert in both directions: from a reply's dictionary into a record, and from a record
 * into the parameters of an add or update request. Reading is driven by a table of keys and
 * members, while writing is spelled out by hand because order, list form and flag spelling matter
 * there. A field added to the class therefore has to be added in both places if it is to be read
 * and sent.
 */
#include "Classes/server/Alert.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<Alert> Alert::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The table sits inside the member function so that it may name private members. It has no
    // entry for favorite_spot_id_, which stays 0 after a read until its setter is called.
    static constexpr RecordField<Alert> kFields[] = {
        Reader::field<Kind::Int, &Alert::alert_id_>("id"),
        Reader::field<Kind::Object, &Alert::active_>("active"),
        Reader::field<Kind::Object, &Alert::enabled_>("enabled"),
        Reader::field<Kind::List, &Alert::alert_devices_>("alert_devices"),
        Reader::field<Kind::List, &Alert::days_>("days"),
        Reader::field<Kind::List, &Alert::directions_>("directions"),
        Reader::field<Kind::Text, &Alert::start_time_>("start_time"),
        Reader::field<Kind::Text, &Alert::end_time_>("end_time"),
        Reader::field<Kind::Int, &Alert::frequency_>("frequency"),
        Reader::field<Kind::Flag, &Alert::is_extended_fx_>("is_extended_fx"),
        Reader::field<Kind::Int, &Alert::min_threshold_>("min_threshold"),
        Reader::field<Kind::Int, &Alert::max_threshold_>("max_threshold"),
        Reader::field<Kind::List, &Alert::model_ids_>("model_ids"),
        Reader::field<Kind::Int, &Alert::profile_id_>("profile_id"),
        Reader::field<Kind::Int, &Alert::spot_id_>("spot_id"),
        Reader::field<Kind::Text, &Alert::spot_name_>("spot_name"),
        Reader::field<Kind::Text, &Alert::trigger_>("trigger"),
    };
    auto record = std::make_shared<Alert>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

// Declaring the destructor and the copy operations leaves the class without implicit moves, so
// std::move on an Alert copies its lists. Copies share the values behind active_ and enabled_,
// which is harmless to either because those values are const.
Alert::Alert() = default;
Alert::~Alert() = default;
Alert::Alert(const Alert&) = default;
Alert& Alert::operator=(const Alert&) = default;

// Replaces the pointer, not the value behind it, so a copy of this alert keeps the value it had.
void Alert::setActive(std::shared_ptr<const fnd::Value> active) {
    active_ = std::move(active);
}

void Alert::setEnabled(std::shared_ptr<const fnd::Value> enabled) {
    enabled_ = std::move(enabled);
}

void Alert::setAlert_devices(std::vector<fnd::Value> alert_devices) {
    alert_devices_ = std::move(alert_devices);
}

void Alert::setDays(std::vector<fnd::Value> days) {
    days_ = std::move(days);
}

void Alert::setDirections(std::vector<fnd::Value> directions) {
    directions_ = std::move(directions);
}

void Alert::setStart_time(std::optional<std::string> start_time) {
    start_time_ = std::move(start_time);
}

void Alert::setEnd_time(std::optional<std::string> end_time) {
    end_time_ = std::move(end_time);
}

void Alert::setModel_ids(std::vector<fnd::Value> model_ids) {
    model_ids_ = std::move(model_ids);
}

void Alert::setSpot_name(std::optional<std::string> spot_name) {
    spot_name_ = std::move(spot_name);
}

void Alert::setTrigger(std::optional<std::string> trigger) {
    trigger_ = std::move(trigger);
}

namespace {

std::string alertListText(const std::vector<fnd::Value>& entries) {
    std::string text;
    for (const fnd::Value& entry : entries) {
        // An entry that has no text form falls back to its description, so it still takes its
        // place in the list instead of vanishing.
        text += fnd::textValue(entry).value_or(fnd::description(entry));
        // The comma follows the last entry too: the texts "a" and "b" give "a,b,", and an empty
        // list gives an empty text.
        text += ',';
    }
    return text;
}

} // namespace

// The pairs are appended in the order they are to be sent, so moving a line changes the request.
// The alert's own id, its profile id, spot name, active and enabled values are not among them in
// either mode.
fnd::UrlEscape::Pairs Alert::queryParameters(bool updating) const {
    fnd::UrlEscape::Pairs parameters;
    if (!updating) {
        // A spot id of 0 means none is set: spot_id_ 0 with favorite_spot_id_ 7 sends
        // "fav_spot_id" as "7". When both are set, the spot id wins and the favorite is not sent.
        if (spot_id_ != 0) {
            parameters.emplace_back("spot_id", std::to_string(spot_id_));
        } else {
            parameters.emplace_back("fav_spot_id", std::to_string(favorite_spot_id_));
        }
    }
    parameters.emplace_back("alert_devices", alertListText(alert_devices_));
    parameters.emplace_back("days", alertListText(days_));
    parameters.emplace_back("directions", alertListText(directions_));
    // A missing time is sent as an empty value, so the key is present whether or not the time was
    // set; the trigger below is treated the same way.
    parameters.emplace_back("start_time", start_time_.value_or(""));
    parameters.emplace_back("end_time", end_time_.value_or(""));
    parameters.emplace_back("min_threshold", std::to_string(min_threshold_));
    parameters.emplace_back("max_threshold", std::to_string(max_threshold_));
    parameters.emplace_back("trigger", trigger_.value_or(""));
    parameters.emplace_back("frequency", std::to_string(frequency_));
    if (updating) {
        // The two requests differ in the capital letter, so merging these branches would change
        // the text sent by one of them.
        parameters.emplace_back("is_extended_fx", is_extended_fx_ ? "true" : "false");
    } else {
        parameters.emplace_back("is_extended_fx", is_extended_fx_ ? "True" : "False");
    }
    parameters.emplace_back("model_ids", alertListText(model_ids_));
    return parameters;
}
