/*
 * Turns the reply to a session operation into a record, using a constant table that ties each key
 * to the member it fills.
 */
#include "Classes/server/Session.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"
#include "Classes/server/User.h"

std::shared_ptr<Session> Session::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The kind of an entry has to suit its member's type: a nested record for the shared pointers,
    // text for the optional string.
    static constexpr RecordField<Session> kFields[] = {
        Reader::field<Kind::Record, &Session::status_>("status"),
        Reader::field<Kind::Record, &Session::user_>("tl_user"),
        Reader::field<Kind::Text, &Session::token_>("tl_token"),
    };
    auto record = std::make_shared<Session>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Session::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}

void Session::setUser(std::shared_ptr<User> user) {
    user_ = std::move(user);
}

// Passing none clears the token.
void Session::setToken(std::optional<std::string> token) {
    token_ = std::move(token);
}
