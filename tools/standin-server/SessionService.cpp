/*
 * Answers the four session methods: it issues anonymous tokens, checks them, signs a user in and
 * ends a session. Its own map says which tokens exist, while the shared AccountStore says which
 * account a token is signed in to. A token is therefore opened and closed in both places, and the
 * map is consulted before the store is asked to sign in. The guest user and the accepted key are
 * read from the data set once, in the constructor.
 */
#include "tools/standin-server/SessionService.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "platform/foundation/Log.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr const char* kSessionDataFile = "session.json";
constexpr const char* kServiceName = "session";
constexpr const char* kSessionSuccessMessage = "OK";

// What an anonymous session looks like when the data file cannot be read.
nlohmann::json fallbackGuestUser() {
    return {{"access_level", 0},  {"tl_username", "Guest"},     {"email", ""},
            {"show_ads", "true"}, {"show_ads_toggle", "false"}, {"default_ads_toggle_state", "1"},
            {"member_id", ""},    {"active_profile_id", 0},     {"messages", nlohmann::json::array()}};
}

nlohmann::json guestUserFrom(const nlohmann::json& data) {
    // The order of the tests matters: the const operator[] is undefined for a missing key, so
    // contains() has to come before it.
    if (data.is_object() && data.contains("guest_user") && data["guest_user"].is_object()) {
        return data["guest_user"];
    }
    fnd::Log::error("standin: session data has no \"guest_user\" object; using a built-in guest");
    return fallbackGuestUser();
}

std::string acceptedApiKeyFrom(const nlohmann::json& data) {
    if (data.is_object() && data.contains("accepted_api_key") && data["accepted_api_key"].is_string()) {
        return data["accepted_api_key"].get<std::string>();
    }
    // An empty result means that no particular key is demanded. isAcceptedApiKey() then goes by
    // length alone.
    return {};
}

} // namespace

struct SessionService::State {
    std::shared_ptr<AccountStore> accounts;
    // Guards the members below it. openSession() calls the store while holding this lock, so code
    // in the store must not call back into this service.
    mutable std::mutex mutex;
    std::string acceptedApiKey;
    nlohmann::json guestUser;
    // Maps each open token to its guest user. Signing in does not change the entry, since the
    // account's record comes from the store.
    std::map<std::string, nlohmann::json> sessions;
    std::mt19937_64 random{std::random_device{}()};

    // The caller must hold `mutex`, because this reads sessions and advances the generator.
    std::string newToken() {
        static constexpr char kHexDigits[] = "0123456789abcdef";
        std::uniform_int_distribution<int> digit(0, 15);
        std::string token;
        // Draws again in the unlikely case that the token is already in use, so an open session is
        // never taken over by a new one.
        do {
            token.clear();
            for (std::size_t i = 0; i < kTokenLength; ++i) {
                token.push_back(kHexDigits[digit(random)]);
            }
        } while (sessions.count(token) != 0);
        return token;
    }

    // Returns the new token and a copy of its user.
    std::pair<std::string, nlohmann::json> openSession() {
        std::scoped_lock lock(mutex);
        std::string token = newToken();
        sessions.emplace(token, guestUser);
        // Done under the same lock, so no other thread can find the token known here before the
        // store has heard of it.
        accounts->openSession(token);
        return {token, guestUser};
    }
};

SessionService::SessionService(const DataSet& data, std::shared_ptr<AccountStore> accounts)
    : state_(std::make_unique<State>()) {
    // Without a shared store the service makes its own, so the pointer is never null and
    // accounts() can return a reference.
    state_->accounts = accounts ? std::move(accounts) : std::make_shared<AccountStore>();
    nlohmann::json sessionData = data.load(kSessionDataFile);
    state_->guestUser = guestUserFrom(sessionData);
    state_->acceptedApiKey = acceptedApiKeyFrom(sessionData);
}

SessionService::~SessionService() = default;

void SessionService::registerRoutes(Server& server) {
    // The handlers capture a plain `this`, which stays valid because the server holds on to a
    // service once it is added.
    server.setRoute(restPath(kServiceName, "getToken"),
                    [this](const Request& request) { return getToken(request); });
    server.setRoute(restPath(kServiceName, "checkToken"),
                    [this](const Request& request) { return checkToken(request); });
    server.setRoute(restPath(kServiceName, "authUser"),
                    [this](const Request& request) { return authUser(request); });
    server.setRoute(restPath(kServiceName, "purgeToken"),
                    [this](const Request& request) { return purgeToken(request); });
}

void SessionService::setAcceptedApiKey(std::string key) {
    std::scoped_lock lock(state_->mutex);
    state_->acceptedApiKey = std::move(key);
}

// With no key configured, any key of kApiKeyLength characters passes. Otherwise the match must be
// exact. Setting an empty key brings the length rule back.
bool SessionService::isAcceptedApiKey(const std::string& key) const {
    std::scoped_lock lock(state_->mutex);
    if (state_->acceptedApiKey.empty()) {
        return key.size() == kApiKeyLength;
    }
    return key == state_->acceptedApiKey;
}

std::string SessionService::issueToken() {
    return state_->openSession().first;
}

bool SessionService::isKnownToken(const std::string& token) const {
    std::scoped_lock lock(state_->mutex);
    return state_->sessions.count(token) != 0;
}

void SessionService::forgetToken(const std::string& token) {
    {
        std::scoped_lock lock(state_->mutex);
        state_->sessions.erase(token);
    }
    // Called after the lock is released and the token is gone from the map, so by now
    // isKnownToken() already refuses it.
    state_->accounts->closeSession(token);
}

std::size_t SessionService::sessionCount() const {
    std::scoped_lock lock(state_->mutex);
    return state_->sessions.size();
}

bool SessionService::signIn(const std::string& token, const std::string& username) {
    // The store is asked only about tokens opened here and not yet forgotten.
    return isKnownToken(token) && state_->accounts->signIn(token, username);
}

AccountStore& SessionService::accounts() const {
    return *state_->accounts;
}

// A request without a key passes and a wrong key is refused. getToken() is stricter and tests the
// key whether or not one was sent.
bool SessionService::refusesSentKey(const Request& request) const {
    return request.hasQuery("tl_apikey") && !isAcceptedApiKey(request.queryValue("tl_apikey"));
}

Reply SessionService::getToken(const Request& request) {
    if (!isAcceptedApiKey(request.queryValue("tl_apikey"))) {
        return Envelope::reply(Envelope::invalidApiKey, "Invalid API key");
    }
    auto [token, user] = state_->openSession();
    return Envelope::reply(Envelope::success, kSessionSuccessMessage,
                           {{"tl_token", token}, {"tl_user", user}});
}

Reply SessionService::checkToken(const Request& request) {
    if (refusesSentKey(request)) {
        return Envelope::reply(Envelope::invalidApiKey, "Invalid API key");
    }
    std::string token = request.queryValue("tl_token");
    // Stays empty for an unknown token. The user is copied under the lock, since another request
    // may purge the session right afterwards.
    std::optional<nlohmann::json> user;
    {
        std::scoped_lock lock(state_->mutex);
        auto found = state_->sessions.find(token);
        if (found != state_->sessions.end()) {
            user = found->second;
        }
    }
    if (!user) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    // A signed-in token has an account record, which replaces the guest user. Anything but an
    // object leaves the guest in place.
    if (nlohmann::json account = state_->accounts->userRecord(token); account.is_object()) {
        user = std::move(account);
    }
    return Envelope::reply(Envelope::success, kSessionSuccessMessage, {{"tl_user", *user}});
}

// Tests the key, the token, the user name and the password in that order, each with its own error
// code. The session changes only after the last test, so a failed attempt leaves it as it was.
Reply SessionService::authUser(const Request& request) {
    if (refusesSentKey(request)) {
        return Envelope::reply(Envelope::invalidApiKey, "Invalid API key");
    }
    const std::string token = request.queryValue("tl_token");
    if (!isKnownToken(token)) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    const std::string username = request.queryValue("tl_user");
    AccountStore& store = *state_->accounts;
    if (username.empty() || !store.hasAccount(username)) {
        return Envelope::reply(Envelope::wrongUsername, "Unknown user");
    }
    if (!store.passwordMatches(username, request.queryValue("tl_pass"))) {
        return Envelope::reply(Envelope::wrongPassword, "Wrong password");
    }
    store.signIn(token, username);
    // The record is read after signIn(), so the reply describes the account and not the guest.
    return Envelope::reply(Envelope::success, kSessionSuccessMessage, {{"tl_user", store.userRecord(token)}});
}

Reply SessionService::purgeToken(const Request& request) {
    if (refusesSentKey(request)) {
        return Envelope::reply(Envelope::invalidApiKey, "Invalid API key");
    }
    const std::string token = request.queryValue("tl_token");
    // Tested before forgetting, so purging the same token twice answers with invalidToken the
    // second time.
    if (!isKnownToken(token)) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    forgetToken(token);
    // The ended session has no token; the synchronous client takes that as
    // the cue to fetch a new anonymous one.
    return Envelope::reply(Envelope::success, kSessionSuccessMessage, {{"tl_token", ""}});
}

} // namespace standin
