#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tools/standin-server/Account.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Units.h"

namespace standin {

class DataSet;
class SpotCatalog;

// The accounts of the stand-in and the sessions that are signed in to them,
// shared by every service that answers for a user: the session service opens
// and closes sessions, sign-in binds a session to an account, and the profile,
// alert and spot services read and change the account of a request's token.
//
// Data file "accounts.json" seeds the accounts (see data/README.md); changes
// live in memory for the life of the store. All members are thread-safe.
class AccountStore {
public:
    enum class Access { unknownToken, guest, signedIn };

    AccountStore();
    // `spots` resolves the seeded favourites given by position.
    AccountStore(const DataSet& data, std::shared_ptr<const SpotCatalog> spots);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    void openSession(const std::string& token);
    // Also signs the session out.
    void closeSession(const std::string& token);
    Access access(const std::string& token) const;

    // Binds the session to the account, opening the session when it is not
    // open yet; false when there is no such account.
    bool signIn(const std::string& token, const std::string& username);
    // The session stays open as a guest.
    void signOut(const std::string& token);
    bool hasAccount(const std::string& username) const;
    // A copy of the account of that user name.
    std::optional<Account> account(const std::string& username) const;
    // Adds a new account; false (and nothing changes) when its user name is
    // taken.
    bool addAccount(Account account);
    // The same for an account a sign-up makes, which is refused as well when
    // its e-mail address is another account's e-mail address or user name,
    // whatever the case of the letters or the blanks at the ends.
    bool addSignedUpAccount(Account account);

    enum class CredentialChange { changed, unknownUser, wrongPassword, usernameTaken };
    // Gives the account of `username` and `password` a new user name (also
    // its e-mail address) and password; sessions signed in to it stay so.
    CredentialChange changeCredentials(const std::string& username, const std::string& password,
                                       const std::string& newUsername, const std::string& newPassword);
    bool passwordMatches(const std::string& username, const std::string& password) const;
    std::optional<std::string> username(const std::string& token) const;
    // The "tl_user" object of a signed-in session, or null for any other.
    nlohmann::json userRecord(const std::string& token) const;

    // A copy of the account of a signed-in session.
    std::optional<Account> snapshot(const std::string& token) const;
    // Runs `change` on the account of a signed-in session while holding the
    // store's lock, and returns its reply; none when the session is not
    // signed in. `change` must not call back into the store except newId().
    std::optional<Reply> withAccount(const std::string& token, const std::function<Reply(Account&)>& change);
    // Ids for new profiles, favourites and alerts, unique in the store.
    std::uint64_t newId();

    // The units a session chose (updateUserSettings); an account keeps them
    // across its sessions.
    void setUnits(const std::string& token, const UnitWords& units);
    std::optional<UnitWords> units(const std::string& token) const;

private:
    void load(const nlohmann::json& data, const SpotCatalog& spots);
    // Under the lock.
    bool holdsEmail(const std::string& email) const;
    Account* accountOf(const std::string& token);
    const Account* accountOf(const std::string& token) const;

    mutable std::mutex mutex_;
    std::map<std::string, Account> accounts_;
    // Token to user name; none for a guest session.
    std::map<std::string, std::optional<std::string>> sessions_;
    std::map<std::string, UnitWords> guestUnits_;
    std::atomic<std::uint64_t> nextId_{100000};
};

} // namespace standin
