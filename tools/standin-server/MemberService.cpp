/*
 * Handles sign-up, credential changes and reset requests on top of the account store. Each handler
 * first turns away an unknown session token, then checks new credentials where there are any, and
 * leaves the lookup or change to the store, whose outcome it translates into a status code. The
 * first failing check decides the reply, so the order of the checks is part of what a client sees.
 */
#include "tools/standin-server/MemberService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {
constexpr const char* kMemberServiceName = "member";
constexpr int kNewAccountAccessLevel = 1;
} // namespace

// No spot catalog is handed to the base class; none of the handlers here reads spots.
MemberService::MemberService(std::shared_ptr<AccountStore> accounts)
    : SignedInService(kMemberServiceName, nullptr, std::move(accounts)) {}

MemberService::~MemberService() = default;

void MemberService::registerRoutes(Server& server) {
    route(server, "addMember", &MemberService::addMember);
    route(server, "updateAccount", &MemberService::updateAccount);
    route(server, "sendPasswordResetToken", &MemberService::sendPasswordResetToken);
}

// Looks for a first and a second "@": "a@b" passes, while "@b", "a@" and "a@b@c" fail.
bool MemberService::isEmailAddress(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size() ||
        text.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up would be negative and count
        // as below 0x20; the cast lets them through.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Counts the bytes that start a character: "é" is the two bytes c3 a9 and counts once, so six of
// them reach the minimum password length.
std::size_t MemberService::characterCount(const std::string& text) {
    // Continuation bytes of UTF-8 are 10xxxxxx.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

Reply MemberService::addMember(const Request& request) {
    const std::string token = request.queryValue("tl_token");
    // Only an unknown token is refused; any other access value may sign up.
    if (accounts().access(token) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    const std::string email = request.queryValue("email");
    const std::string password = request.queryValue("password");
    if (!isEmailAddress(email)) {
        return Envelope::reply(invalidEmail, "Invalid email address");
    }
    if (characterCount(password) < kMinimumPasswordLength) {
        return Envelope::reply(invalidPassword, "Invalid password");
    }
    Account account;
    account.username = email;
    account.email = email;
    account.password = password;
    account.memberId = std::to_string(accounts().newId());
    account.accessLevel = kNewAccountAccessLevel;
    account.profiles.push_back(Profile{accounts().newId(), "Favorites", true, false, {}, {}});
    // The store reports a duplicate by refusing the account, so no separate lookup is needed. The
    // account is moved away here, which is why the sign-in below uses email.
    if (!accounts().addSignedUpAccount(std::move(account))) {
        return Envelope::reply(duplicateAccount, "An account with this email address exists");
    }
    // Signing in comes first because the record in the reply is looked up by token.
    accounts().signIn(token, email);
    return Envelope::reply(Envelope::success, "Account created", {{"tl_user", accounts().userRecord(token)}});
}

Reply MemberService::updateAccount(const Request& request) {
    if (accounts().access(request.queryValue("tl_token")) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    const std::string newEmail = request.queryValue("tl_username_new");
    const std::string newPassword = request.queryValue("tl_password_new");
    // The new values are checked before the current ones: a bad new address answers 11 even when
    // the current password is wrong.
    if (!isEmailAddress(newEmail)) {
        return Envelope::reply(invalidEmail, "Invalid email address");
    }
    if (characterCount(newPassword) < kMinimumPasswordLength) {
        return Envelope::reply(invalidPassword, "Invalid password");
    }
    switch (accounts().changeCredentials(request.queryValue("tl_username"), request.queryValue("tl_password"),
                                         newEmail, newPassword)) {
    case AccountStore::CredentialChange::changed:
        return Envelope::reply(Envelope::success, "Account updated");
    case AccountStore::CredentialChange::unknownUser:
        return Envelope::reply(Envelope::wrongUsername, "Unknown user");
    case AccountStore::CredentialChange::wrongPassword:
        return Envelope::reply(Envelope::wrongPassword, "Wrong password");
    case AccountStore::CredentialChange::usernameTaken:
        return Envelope::reply(emailTaken, "An account with this email address exists");
    }
    // Reached only if the store returns a value without a case above.
    return Envelope::reply(Envelope::internalError, "Unexpected outcome");
}

Reply MemberService::sendPasswordResetToken(const Request& request) {
    if (accounts().access(request.queryValue("tl_token")) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    const auto account = accounts().account(request.queryValue("tl_username"));
    if (!account) {
        return Envelope::reply(unknownUser, "Username not found");
    }
    // The address comes from the stored account, not from the request.
    return Envelope::reply(Envelope::success,
                           "A password reset link has been sent to " + account->email + ".");
}

} // namespace standin
