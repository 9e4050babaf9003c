/*
 * Keeps the accounts by user name and the open sessions by token, in memory, starting from the
 * accounts in the seed file. A session maps its token to a user name or, for a guest, to nothing;
 * accountOf follows token to name to account, and the calls made on behalf of a session build on
 * it. The public operations on accounts and sessions take mutex_ for their whole length, while
 * load, holdsEmail, accountOf and newId take no lock themselves. Callers get copies of an account,
 * except in withAccount, which runs a callback on the stored one under the lock.
 */
#include "tools/standin-server/AccountStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/TextTrim.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/SpotCatalog.h"

namespace standin {

namespace {

constexpr const char* kDataFile = "accounts.json";

// Lets the loaders loop over a list without testing for it first: a missing key or a value that is
// not an array reads as an empty list. The fallback is static because the function returns a
// reference.
const nlohmann::json& listOrEmpty(const nlohmann::json& object, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* value = fnd::member(object, key);
    return value && value->is_array() ? *value : empty;
}

// A seeded spot given by "spot_id", or by "near": [lat, lon] as the nearest
// weather station that reports, so that the seed stays meaningful when the
// generated spots change. 0 when neither resolves.
std::uint64_t seededSpotId(const nlohmann::json& entry, const SpotCatalog& spots) {
    // A numeric "spot_id" settles the matter, even when it is 0; "near" is then not looked at.
    if (const nlohmann::json* id = fnd::member(entry, "spot_id"); id && id->is_number()) {
        return static_cast<std::uint64_t>(fnd::integerValue(*id));
    }
    const nlohmann::json* near = fnd::member(entry, "near");
    if (!near || !near->is_array() || near->size() != 2) {
        return 0;
    }
    // The filter limits the search to weather stations that report, so a closer spot of another
    // kind or status is passed over.
    const SpotRecord* spot = spots.nearest(
        fnd::doubleValue((*near)[0]), fnd::doubleValue((*near)[1]), [](const SpotRecord& candidate) {
            return candidate.type == SpotCodes::weatherStation && candidate.status == SpotCodes::reporting;
        });
    return spot ? spot->id : 0;
}

// Keeps the order and any duplicates of the list. A value that is not an array gives an empty
// result.
std::vector<int> smallNumbers(const nlohmann::json& list) {
    std::vector<int> numbers;
    if (list.is_array()) {
        for (const auto& item : list) {
            numbers.push_back(static_cast<int>(fnd::integerValue(item)));
        }
    }
    return numbers;
}

AlertDevice seededDevice(const nlohmann::json& entry) {
    AlertDevice device;
    device.id = static_cast<std::uint64_t>(fnd::integerForKey(entry, "id"));
    device.type = fnd::textForKey(entry, "type", "iPhone");
    device.typeId = static_cast<int>(fnd::integerForKey(entry, "type_id", 4));
    device.name = fnd::textForKey(entry, "name");
    device.address = fnd::textForKey(entry, "address");
    device.alertsEnabled = fnd::flagForKey(entry, "alerts_enabled", true);
    device.maxMessageCount = static_cast<int>(fnd::integerForKey(entry, "max_message_count"));
    device.messageCount = static_cast<int>(fnd::integerForKey(entry, "message_count"));
    return device;
}

ServerMessage seededMessage(const nlohmann::json& entry) {
    ServerMessage message;
    message.id = static_cast<std::uint64_t>(fnd::integerForKey(entry, "id"));
    message.title = fnd::textForKey(entry, "title");
    message.message = fnd::textForKey(entry, "message");
    message.expireTime = fnd::textForKey(entry, "expire_time");
    for (const auto& action : listOrEmpty(entry, "actions")) {
        const nlohmann::json* url = fnd::member(action, "url");
        // The url is kept only when it is text; null or another type counts as no address, which
        // messagesJson writes back as null.
        message.actions.push_back(
            {fnd::textForKey(action, "type"), fnd::textForKey(action, "label"),
             url && url->is_string() ? std::optional<std::string>(url->get<std::string>()) : std::nullopt});
    }
    return message;
}

// The counterpart of seededMessage, with the same key names, for the user record sent to the
// client.
nlohmann::json messagesJson(const std::vector<ServerMessage>& messages) {
    nlohmann::json list = nlohmann::json::array();
    for (const ServerMessage& message : messages) {
        nlohmann::json actions = nlohmann::json::array();
        for (const MessageAction& action : message.actions) {
            actions.push_back({{"type", action.type},
                               {"label", action.label},
                               {"url", action.url ? nlohmann::json(*action.url) : nlohmann::json()}});
        }
        list.push_back({{"id", message.id},
                        {"title", message.title},
                        {"message", message.message},
                        {"expire_time", message.expireTime},
                        {"actions", std::move(actions)}});
    }
    return list;
}

UserSpot seededUserSpot(const nlohmann::json& entry) {
    UserSpot spot;
    spot.favSpotId = static_cast<std::uint64_t>(fnd::integerForKey(entry, "fav_spot_id"));
    spot.name = fnd::textForKey(entry, "name", "My Spot");
    spot.latitude = fnd::doubleForKey(entry, "lat");
    spot.longitude = fnd::doubleForKey(entry, "lon");
    return spot;
}

AlertRule seededAlert(const nlohmann::json& entry, const SpotCatalog& spots) {
    AlertRule alert;
    alert.id = static_cast<std::uint64_t>(fnd::integerForKey(entry, "id"));
    const nlohmann::json* spot = fnd::member(entry, "spot");
    // The spot may be described in an object of its own under "spot" or by keys directly in the
    // alert. An alert whose spot does not resolve is kept with spot id 0, unlike a profile's
    // entry, which load leaves out.
    alert.spotId = seededSpotId(spot ? *spot : entry, spots);
    alert.profileId = static_cast<std::uint64_t>(fnd::integerForKey(entry, "profile_id"));
    alert.enabled = fnd::flagForKey(entry, "enabled", true);
    for (const auto& device : listOrEmpty(entry, "alert_devices")) {
        alert.devices.push_back(static_cast<std::uint64_t>(fnd::integerValue(device)));
    }
    alert.days = smallNumbers(listOrEmpty(entry, "days"));
    alert.directions = smallNumbers(listOrEmpty(entry, "directions"));
    alert.startTime = fnd::textForKey(entry, "start_time", "06:00:00");
    alert.endTime = fnd::textForKey(entry, "end_time", "18:00:00");
    alert.frequencyMinutes = static_cast<int>(fnd::integerForKey(entry, "frequency", 60));
    alert.minimumMph = fnd::doubleForKey(entry, "min_threshold", 10.0);
    // Zero, a negative number or a missing key all mean no upper limit, so maximumMph stays empty
    // instead of holding 0, which would read as a limit of 0.
    double maximum = fnd::doubleForKey(entry, "max_threshold", 0.0);
    if (maximum > 0) {
        alert.maximumMph = maximum;
    }
    // Only the exact text "Gust" selects the gust; any other word leaves the alert on the average.
    alert.averageTrigger = fnd::textForKey(entry, "trigger", "Average") != "Gust";
    alert.modelIds = smallNumbers(listOrEmpty(entry, "model_ids"));
    alert.extendedForecast = fnd::flagForKey(entry, "is_extended_fx", false);
    return alert;
}

// "options" may be given as an object for readability; the server keeps the
// JSON text the client sends.
SavedContainer seededContainer(const nlohmann::json& entry) {
    SavedContainer saved;
    saved.id = static_cast<std::uint64_t>(fnd::integerForKey(entry, "container_id"));
    saved.typeId = fnd::textForKey(entry, "container_type_id", "Map");
    saved.name = fnd::textForKey(entry, "name");
    if (const nlohmann::json* options = fnd::member(entry, "options")) {
        // Text is taken over unchanged and any other JSON value is written out as text. Without
        // the key, the container keeps its default of "{}".
        saved.options = options->is_string() ? options->get<std::string>() : fnd::toJson(*options);
    }
    return saved;
}

} // namespace

AccountStore::AccountStore() = default;

AccountStore::AccountStore(const DataSet& data, std::shared_ptr<const SpotCatalog> spots) {
    nlohmann::json seed = data.load(kDataFile);
    // Seed data that is not an object leaves the store without accounts; addAccount and
    // addSignedUpAccount can still fill it.
    if (!seed.is_object()) {
        return;
    }
    try {
        if (spots) {
            load(seed, *spots);
        } else {
            // Without a catalogue a default-constructed one stands in, so seeded spots given by
            // "spot_id" still resolve, since that path does not consult it.
            load(seed, SpotCatalog());
        }
    } catch (const std::exception& error) {
        fnd::Log::error(std::string("standin: cannot read the seeded accounts: ") + error.what());
        // An exception may come halfway through the list, so the accounts read until then are
        // discarded: the seed counts as a whole or not at all.
        accounts_.clear();
    }
}

AccountStore::~AccountStore() = default;

void AccountStore::load(const nlohmann::json& data, const SpotCatalog& spots) {
    // Set before the accounts are read, because newId is used while loading them. The ids written
    // in the seed are not compared with this counter, so "next_id" has to lie above them for new
    // ids to be unique.
    nextId_ = static_cast<std::uint64_t>(fnd::integerForKey(data, "next_id", 100000));
    for (const auto& entry : listOrEmpty(data, "accounts")) {
        Account account;
        account.username = fnd::textForKey(entry, "username");
        if (account.username.empty()) {
            fnd::Log::error("standin: a seeded account has no \"username\"; it is left out");
            continue;
        }
        account.password = fnd::textForKey(entry, "password");
        account.email = fnd::textForKey(entry, "email");
        account.memberId = fnd::textForKey(entry, "member_id");
        // Levels below 1 are raised to 1, so 0 or -3 in the seed both become 1. The type is
        // spelled out because std::max needs both arguments to have the same one.
        account.accessLevel =
            static_cast<int>(std::max<std::int64_t>(1, fnd::integerForKey(entry, "access_level", 1)));
        account.showAds = fnd::flagForKey(entry, "show_ads", true);
        for (const auto& device : listOrEmpty(entry, "devices")) {
            account.devices.push_back(seededDevice(device));
        }
        for (const auto& spot : listOrEmpty(entry, "user_spots")) {
            account.userSpots.push_back(seededUserSpot(spot));
        }
        for (const auto& seededProfile : listOrEmpty(entry, "profiles")) {
            Profile profile;
            profile.id = static_cast<std::uint64_t>(fnd::integerForKey(seededProfile, "profile_id"));
            profile.name = fnd::textForKey(seededProfile, "name", "Favorites");
            profile.master = fnd::flagForKey(seededProfile, "master", false);
            profile.alertsEnabled = fnd::flagForKey(seededProfile, "alerts_enabled", false);
            for (const auto& spot : listOrEmpty(seededProfile, "spots")) {
                // A numeric "fav_spot_id" marks a user spot, stored with spot id 0, the value
                // FavoriteEntry::isUserSpot tests for. It takes precedence over a spot given by id
                // or position.
                if (const nlohmann::json* favId = fnd::member(spot, "fav_spot_id");
                    favId && favId->is_number()) {
                    profile.entries.push_back({static_cast<std::uint64_t>(fnd::integerValue(*favId)), 0});
                } else if (std::uint64_t spotId = seededSpotId(spot, spots); spotId != 0) {
                    // A catalogue spot gets a fresh favourite id here, so these ids depend on
                    // "next_id" and on the order of the seed. A spot that resolves to 0 is
                    // skipped, since an entry with spot id 0 would pass for a user spot.
                    profile.entries.push_back({newId(), spotId});
                }
            }
            for (const auto& container : listOrEmpty(seededProfile, "containers")) {
                profile.containers.push_back(seededContainer(container));
            }
            account.profiles.push_back(std::move(profile));
        }
        // Makes sure that a loaded account has a master profile. The added one goes to the front,
        // with alerts on and no spots, and leaves the seeded profiles in their order behind it.
        if (!account.masterProfile()) {
            account.profiles.insert(account.profiles.begin(),
                                    Profile{newId(), "Favorites", true, true, {}, {}});
        }
        for (const auto& alert : listOrEmpty(entry, "alerts")) {
            account.alerts.push_back(seededAlert(alert, spots));
        }
        for (const auto& message : listOrEmpty(entry, "messages")) {
            account.messages.push_back(seededMessage(message));
        }
        std::string username = account.username;
        // Assigning by key means that a later account with the same user name replaces the earlier
        // one, where addAccount would refuse it.
        accounts_[username] = std::move(account);
    }
}

// Starts the session as a guest. emplace leaves an existing entry alone, so opening a known token
// again does not sign its user out.
void AccountStore::openSession(const std::string& token) {
    std::scoped_lock lock(mutex_);
    sessions_.emplace(token, std::nullopt);
}

void AccountStore::closeSession(const std::string& token) {
    std::scoped_lock lock(mutex_);
    sessions_.erase(token);
    guestUnits_.erase(token);
}

AccountStore::Access AccountStore::access(const std::string& token) const {
    std::scoped_lock lock(mutex_);
    auto found = sessions_.find(token);
    if (found == sessions_.end()) {
        return Access::unknownToken;
    }
    // The session holds an optional user name, and this tests whether there is one, not whether
    // the account still exists.
    return found->second ? Access::signedIn : Access::guest;
}

// Checks the account but not the token: a token without a session gets one here. A session that
// was signed in as someone else changes over to the new user.
bool AccountStore::signIn(const std::string& token, const std::string& username) {
    std::scoped_lock lock(mutex_);
    if (accounts_.count(username) == 0) {
        return false;
    }
    sessions_[token] = username;
    return true;
}

// The token stays known and becomes a guest again, whereas closeSession forgets it altogether. An
// unknown token is ignored.
void AccountStore::signOut(const std::string& token) {
    std::scoped_lock lock(mutex_);
    auto found = sessions_.find(token);
    if (found != sessions_.end()) {
        found->second.reset();
    }
}

bool AccountStore::hasAccount(const std::string& username) const {
    std::scoped_lock lock(mutex_);
    return accounts_.count(username) != 0;
}

// Returns a copy made under the lock, so the caller can read it afterwards while other threads
// change the store; changes to the copy do not reach the store.
std::optional<Account> AccountStore::account(const std::string& username) const {
    std::scoped_lock lock(mutex_);
    auto found = accounts_.find(username);
    return found == accounts_.end() ? std::nullopt : std::optional<Account>(found->second);
}

bool AccountStore::addAccount(Account account) {
    std::scoped_lock lock(mutex_);
    // The name is copied out first because the account itself is moved into the map by the same
    // call. emplace does not overwrite, so false means that the user name is taken and the stored
    // account is unchanged.
    std::string username = account.username;
    return accounts_.emplace(std::move(username), std::move(account)).second;
}

bool AccountStore::addSignedUpAccount(Account account) {
    std::scoped_lock lock(mutex_);
    // The search and the insertion happen under one lock, so two sign-ups with the same address
    // cannot both pass the check.
    if (holdsEmail(account.email)) {
        return false;
    }
    std::string username = account.username;
    return accounts_.emplace(std::move(username), std::move(account)).second;
}

// As a mail server reads them: the blanks around an address and the case of
// its letters make no other address.
bool AccountStore::holdsEmail(const std::string& email) const {
    const std::string wanted = fnd::TextTrim::trimmed(email);
    return std::any_of(accounts_.begin(), accounts_.end(), [&](const auto& entry) {
        const Account& held = entry.second;
        return fnd::TextCase::equalIgnoringCase(fnd::TextTrim::trimmed(held.email), wanted) ||
               fnd::TextCase::equalIgnoringCase(fnd::TextTrim::trimmed(held.username), wanted);
    });
}

AccountStore::CredentialChange AccountStore::changeCredentials(const std::string& username,
                                                               const std::string& password,
                                                               const std::string& newUsername,
                                                               const std::string& newPassword) {
    std::scoped_lock lock(mutex_);
    auto found = accounts_.find(username);
    if (found == accounts_.end()) {
        return CredentialChange::unknownUser;
    }
    if (found->second.password != password) {
        return CredentialChange::wrongPassword;
    }
    // Keeping the present name is allowed, so a change of password alone passes; without the first
    // condition the account would collide with itself.
    if (newUsername != username && accounts_.count(newUsername) != 0) {
        return CredentialChange::usernameTaken;
    }
    // The user name is the map's key, so a rename takes the account out and inserts it again under
    // the new name. The checks above come first, so a refused change leaves the account as it was.
    Account account = std::move(found->second);
    accounts_.erase(found);
    account.username = newUsername;
    account.email = newUsername;
    account.password = newPassword;
    accounts_.emplace(newUsername, std::move(account));
    // Sessions refer to the account by name. Those signed in under the old name are moved to the
    // new one, or accountOf would no longer find their account; guests hold no name and do not
    // match.
    for (auto& [token, signedInAs] : sessions_) {
        if (signedInAs == username) {
            signedInAs = newUsername;
        }
    }
    return CredentialChange::changed;
}

bool AccountStore::passwordMatches(const std::string& username, const std::string& password) const {
    std::scoped_lock lock(mutex_);
    auto found = accounts_.find(username);
    return found != accounts_.end() && found->second.password == password;
}

// Empty both for an unknown token and for a guest; access tells the two apart.
std::optional<std::string> AccountStore::username(const std::string& token) const {
    std::scoped_lock lock(mutex_);
    auto found = sessions_.find(token);
    return found == sessions_.end() ? std::nullopt : found->second;
}

// JSON null for a guest or an unknown token. The advertising fields are text rather than booleans:
// with showAds on, "show_ads" is "true" and the toggle state "1".
nlohmann::json AccountStore::userRecord(const std::string& token) const {
    std::scoped_lock lock(mutex_);
    const Account* account = accountOf(token);
    if (!account) {
        return nullptr;
    }
    const Profile* master = account->masterProfile();
    return {{"access_level", account->accessLevel},
            {"tl_username", account->username},
            {"email", account->email},
            {"show_ads", account->showAds ? "true" : "false"},
            {"show_ads_toggle", "true"},
            {"default_ads_toggle_state", account->showAds ? "1" : "0"},
            {"member_id", account->memberId},
            {"active_profile_id", master ? master->id : 0},
            {"messages", messagesJson(account->messages)}};
}

std::optional<Account> AccountStore::snapshot(const std::string& token) const {
    std::scoped_lock lock(mutex_);
    const Account* account = accountOf(token);
    return account ? std::optional<Account>(*account) : std::nullopt;
}

// Runs the callback on the stored account with mutex_ held, so its reading and writing form one
// step for other threads. Without a signed-in account the callback is not run and the result is
// empty. The reference is meant for the length of the call, because a later change of credentials
// moves the account.
std::optional<Reply> AccountStore::withAccount(const std::string& token,
                                               const std::function<Reply(Account&)>& change) {
    std::scoped_lock lock(mutex_);
    Account* account = accountOf(token);
    if (!account) {
        return std::nullopt;
    }
    return change(*account);
}

// Takes no lock, so that load and callbacks run by withAccount, which already holds mutex_, can
// draw ids. Ids rise by one and are not reused during a run.
std::uint64_t AccountStore::newId() {
    return nextId_++;
}

// A signed-in user's units belong to the account and so apply to every session of that user.
// Otherwise they are kept under the token until closeSession removes them.
void AccountStore::setUnits(const std::string& token, const UnitWords& units) {
    std::scoped_lock lock(mutex_);
    if (Account* account = accountOf(token)) {
        account->units = units;
    } else {
        guestUnits_[token] = units;
    }
}

std::optional<UnitWords> AccountStore::units(const std::string& token) const {
    std::scoped_lock lock(mutex_);
    if (const Account* account = accountOf(token)) {
        // An account without units gives an empty result; the units its token had as a guest are
        // not used in their place.
        return account->units;
    }
    auto found = guestUnits_.find(token);
    return found == guestUnits_.end() ? std::nullopt : std::optional<UnitWords>(found->second);
}

// Null for an unknown token, for a guest and for a name that has no account. The pointer leads
// into accounts_, so the caller must hold mutex_ while calling and for as long as it uses the
// result.
Account* AccountStore::accountOf(const std::string& token) {
    auto session = sessions_.find(token);
    if (session == sessions_.end() || !session->second) {
        return nullptr;
    }
    auto account = accounts_.find(*session->second);
    return account == accounts_.end() ? nullptr : &account->second;
}

const Account* AccountStore::accountOf(const std::string& token) const {
    return const_cast<AccountStore*>(this)->accountOf(token);
}

} // namespace standin
