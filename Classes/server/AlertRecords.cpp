/*
 * Turns a reply into the list of sent messages and the status that came with it, leaving the
 * nested objects to the shared reader.
 */
#include "Classes/server/AlertRecords.h"

#include <nlohmann/json.hpp>

#include "Classes/server/AlertRecord.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<AlertRecords> AlertRecords::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The status is a field beside the list, so it can be looked at even when the list is empty.
    static constexpr RecordField<AlertRecords> kFields[] = {
        Reader::field<Kind::RecordList, &AlertRecords::alert_records_>("alert_records"),
        Reader::field<Kind::Record, &AlertRecords::status_>("status"),
    };
    auto record = std::make_shared<AlertRecords>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void AlertRecords::setAlert_records(std::vector<std::shared_ptr<AlertRecord>> alert_records) {
    // The vector is moved but its records are shared pointers, so a caller holding one still sees
    // the same record.
    alert_records_ = std::move(alert_records);
}

void AlertRecords::setStatus(std::shared_ptr<Status> status) {
    // A null status is accepted and leaves the record without one.
    status_ = std::move(status);
}
