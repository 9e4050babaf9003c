/*
 * Builds an alert list record from a parsed reply: a constant table ties two keys to private
 * members, and the record reader fills a fresh object from it.
 */
#include "Classes/server/Alerts.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Alert.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<Alerts> Alerts::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The member pointers name private fields, so the table must stay inside a member function.
    static constexpr RecordField<Alerts> kFields[] = {
        Reader::field<Kind::RecordList, &Alerts::alerts_>("alerts"),
        Reader::field<Kind::Record, &Alerts::status_>("status"),
    };
    auto record = std::make_shared<Alerts>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Alerts::setAlerts(std::vector<std::shared_ptr<Alert>> alerts) {
    alerts_ = std::move(alerts);
}

void Alerts::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
