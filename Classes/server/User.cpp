/*
 * Builds an account record from a dictionary by way of a table that ties each key to a member, and
 * defines the setters that move their argument into the record.
 */
#include "Classes/server/User.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<User> User::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The kind has to suit the member's type: Text fills an optional string, Integer a 64-bit
    // number, Flag a bool and Object a shared value. Keys and members may differ in name, as "zip"
    // and zipCode_ do.
    static constexpr RecordField<User> kFields[] = {
        Reader::field<Kind::Text, &User::username_>("tl_username"),
        Reader::field<Kind::Text, &User::emailAddress_>("email"),
        Reader::field<Kind::Text, &User::zipCode_>("zip"),
        Reader::field<Kind::Integer, &User::activeProfileId_>("active_profile_id"),
        Reader::field<Kind::Integer, &User::accessLevel_>("access_level"),
        Reader::field<Kind::Object, &User::messages_>("messages"),
        Reader::field<Kind::Flag, &User::showAds_>("show_ads"),
        Reader::field<Kind::Flag, &User::showAdsToggle_>("show_ads_toggle"),
        Reader::field<Kind::Integer, &User::memberId_>("member_id"),
        Reader::field<Kind::Integer, &User::defaultAdsToggleState_>("default_ads_toggle_state"),
    };
    auto record = std::make_shared<User>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void User::setUsername(std::optional<std::string> username) {
    username_ = std::move(username);
}

void User::setEmailAddress(std::optional<std::string> emailAddress) {
    emailAddress_ = std::move(emailAddress);
}

void User::setZipCode(std::optional<std::string> zipCode) {
    zipCode_ = std::move(zipCode);
}

// The record shares the value with the caller instead of copying it; a null pointer leaves the
// account without messages.
void User::setMessages(std::shared_ptr<const fnd::Value> messages) {
    messages_ = std::move(messages);
}
