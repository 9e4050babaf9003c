/*
 * Answers the requests that sign a session in or out and that add or remove a phone's push token.
 * registerRoutes looks up the session service and binds the four handlers. The sign-in and
 * sign-out handlers check the session token themselves and then go through the session service or,
 * without one, straight to the account store. The push token handlers instead pass a callback to
 * onAccount, which gives it the account to change.
 */
#include "tools/standin-server/AccountSessionService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SessionService.h"

namespace standin {

namespace {

constexpr const char* kAccountSessionSuccessMessage = "OK";

} // namespace

AccountSessionService::AccountSessionService(std::shared_ptr<AccountStore> accounts)
    : SignedInService("alert", nullptr, std::move(accounts)) {}

AccountSessionService::~AccountSessionService() = default;

void AccountSessionService::registerRoutes(Server& server) {
    // The pointer may be null, and authUser and purgeToken test it before use.
    sessions_ = server.service<SessionService>();
    setRouteUnlessServed(server, restPath("session", "authUser"),
                         [this](const Request& request) { return authUser(request); });
    setRouteUnlessServed(server, restPath("session", "purgeToken"),
                         [this](const Request& request) { return purgeToken(request); });
    setRouteUnlessServed(server, restPath("alert", "registerIPhoneToken"),
                         [this](const Request& request) { return registerIPhoneToken(request); });
    setRouteUnlessServed(server, restPath("alert", "unregisterIPhoneToken"),
                         [this](const Request& request) { return unregisterIPhoneToken(request); });
}

// The checks run in a fixed order, token, user name, password, and the first failure decides the
// status. A wrong name and a wrong password share one text but keep different status codes.
Reply AccountSessionService::authUser(const Request& request) {
    const std::string token = request.queryValue("tl_token");
    const std::string username = request.queryValue("tl_user");
    if (accounts().access(token) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    if (username.empty() || !accounts().hasAccount(username)) {
        return Envelope::reply(Envelope::wrongUsername, "Username or password is wrong");
    }
    if (!accounts().passwordMatches(username, request.queryValue("tl_pass"))) {
        return Envelope::reply(Envelope::wrongPassword, "Username or password is wrong");
    }
    // The store locks anew for each call, so the account can be renamed after its password was
    // checked. The store's signIn then finds no such user and returns false, which is answered as
    // an invalid token.
    const bool signedIn = sessions_ ? sessions_->signIn(token, username) : accounts().signIn(token, username);
    if (!signedIn) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    // The user record is looked up through the token, so it can be built only once the session is
    // bound to the account.
    return Envelope::reply(Envelope::success, kAccountSessionSuccessMessage,
                           {{"tl_token", token}, {"tl_user", accounts().userRecord(token)}});
}

Reply AccountSessionService::purgeToken(const Request& request) {
    const std::string token = request.queryValue("tl_token");
    if (accounts().access(token) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    if (sessions_) {
        sessions_->forgetToken(token);
    } else {
        // Closing the session in the store also drops the units kept for a guest under this token.
        accounts().closeSession(token);
    }
    return Envelope::reply(Envelope::success, kAccountSessionSuccessMessage, {{"tl_token", ""}});
}

// Registering the same push token again adds nothing: the device already holding it is found and
// its id is returned, so a phone can repeat the call on each start.
Reply AccountSessionService::registerIPhoneToken(const Request& request) {
    const std::string pushToken = request.queryValue("iphone_token");
    return onAccount(request, [&](Account& account) {
        if (pushToken.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "iphone_token must not be empty");
        }
        auto held = std::find_if(account.devices.begin(), account.devices.end(),
                                 [&](const AlertDevice& device) { return device.address == pushToken; });
        if (held == account.devices.end()) {
            AlertDevice device;
            device.id = accounts().newId();
            device.name = "Phone";
            device.address = pushToken;
            account.devices.push_back(device);
            // Adding to the vector may move its elements and invalidate held, so it is taken again
            // from the new last element.
            held = std::prev(account.devices.end());
        }
        return Envelope::reply(Envelope::success, kAccountSessionSuccessMessage,
                               {{"alert_device_id", held->id}});
    });
}

Reply AccountSessionService::unregisterIPhoneToken(const Request& request) {
    const std::string pushToken = request.queryValue("iphone_token");
    return onAccount(request, [&](Account& account) {
        auto kept = std::remove_if(account.devices.begin(), account.devices.end(),
                                   [&](const AlertDevice& device) { return device.address == pushToken; });
        if (pushToken.empty() || kept == account.devices.end()) {
            return Envelope::reply(Envelope::notFound, "No device has that push token");
        }
        // remove_if only moves the devices to keep to the front and leaves the length as it was;
        // this drops the tail. With addresses A, B, A and the token A, kept points at index 1 and
        // two elements go, so duplicates are removed together.
        account.devices.erase(kept, account.devices.end());
        return Envelope::reply(Envelope::success, kAccountSessionSuccessMessage);
    });
}

} // namespace standin
