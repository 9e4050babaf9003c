/*
 * Turns a reply dictionary into a shared record holding a list of bulletins and one status, by
 * handing a key-to-member table to the record reader.
 */
#include "Classes/server/Bulletins.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Bulletin.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<Bulletins> Bulletins::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    static constexpr RecordField<Bulletins> kFields[] = {
        Reader::field<Kind::RecordList, &Bulletins::bulletins_>("bulletins"),
        Reader::field<Kind::Record, &Bulletins::status_>("status"),
    };
    // Begins with an empty list and a null status, so callers have to expect a null status when
    // none was read.
    auto record = std::make_shared<Bulletins>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Bulletins::setBulletins(std::vector<std::shared_ptr<Bulletin>> bulletins) {
    bulletins_ = std::move(bulletins);
}

void Bulletins::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
