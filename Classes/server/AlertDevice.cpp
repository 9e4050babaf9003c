/*
 * Fills a device record from one dictionary through a table that ties keys to private members, and
 * defines the setters that take over a text or a shared value.
 */
#include "Classes/server/AlertDevice.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<AlertDevice> AlertDevice::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The kind has to suit the member's type: the counts are read as integers, while
    // "alerts_enabled" is kept as a JSON value and not reduced to a bool.
    static constexpr RecordField<AlertDevice> kFields[] = {
        Reader::field<Kind::Text, &AlertDevice::address_>("address"),
        Reader::field<Kind::Int, &AlertDevice::alert_device_id_>("alert_device_id"),
        Reader::field<Kind::Object, &AlertDevice::alerts_enabled_>("alerts_enabled"),
        Reader::field<Kind::Int, &AlertDevice::max_message_count_>("max_message_count"),
        Reader::field<Kind::Int, &AlertDevice::message_count_>("message_count"),
        Reader::field<Kind::Text, &AlertDevice::name_>("name"),
        Reader::field<Kind::Text, &AlertDevice::type_>("type"),
    };
    // The members' initial values are in place before the read, so the counts start at 0 and the
    // texts start absent.
    auto record = std::make_shared<AlertDevice>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void AlertDevice::setAddress(std::optional<std::string> address) {
    address_ = std::move(address);
}

void AlertDevice::setAlerts_enabled(std::shared_ptr<const fnd::Value> alerts_enabled) {
    // Passing a null pointer puts the member back to its unset state.
    alerts_enabled_ = std::move(alerts_enabled);
}

void AlertDevice::setName(std::optional<std::string> name) {
    name_ = std::move(name);
}

void AlertDevice::setType(std::optional<std::string> type) {
    type_ = std::move(type);
}
