/*
 * Reads the reply to a profile list through a two-row table, with RecordReader building one
 * Profile per array element.
 */
#include "Classes/server/Profiles.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Profile.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<Profiles> Profiles::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // A "profiles" key that is absent or holds no array gives an empty list, so the list alone
    // does not show whether the account has profiles.
    static constexpr RecordField<Profiles> kFields[] = {
        Reader::field<Kind::RecordList, &Profiles::profiles_>("profiles"),
        Reader::field<Kind::Record, &Profiles::status_>("status"),
    };
    auto record = std::make_shared<Profiles>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Profiles::setProfiles(std::vector<std::shared_ptr<Profile>> profiles) {
    profiles_ = std::move(profiles);
}

void Profiles::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
