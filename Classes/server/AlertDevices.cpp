/*
 * Turns a reply into a list of device records and a status object, both built by the shared reader
 * from one table.
 */
#include "Classes/server/AlertDevices.h"

#include <nlohmann/json.hpp>

#include "Classes/server/AlertDevice.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<AlertDevices> AlertDevices::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // RecordList and Record stand for nested objects. The class's header only forward-declares
    // their types, so the full definitions are included above.
    static constexpr RecordField<AlertDevices> kFields[] = {
        Reader::field<Kind::RecordList, &AlertDevices::alert_devices_>("alert_devices"),
        Reader::field<Kind::Record, &AlertDevices::status_>("status"),
    };
    auto record = std::make_shared<AlertDevices>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void AlertDevices::setAlert_devices(std::vector<std::shared_ptr<AlertDevice>> alert_devices) {
    // Replaces the whole list; nothing is merged with the devices held before.
    alert_devices_ = std::move(alert_devices);
}

void AlertDevices::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
