/*
 * Keeps at most one generated account's sign-in in memory, behind one mutex. signedIn() fills or
 * clears it, forAccount() hands out a copy when the address matches, and forget() empties it.
 */
#include "Classes/server/GeneratedAccountCredentials.h"

#include <mutex>

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Log.h"

namespace {

// A function-local static is built on first use, so callers in other files' static initialisers
// find it ready.
std::mutex& keptLock() {
    static std::mutex lock;
    return lock;
}

std::optional<GeneratedAccountCredentials::Credentials>& kept() {
    static std::optional<GeneratedAccountCredentials::Credentials> credentials;
    return credentials;
}

} // namespace

bool GeneratedAccountCredentials::isGeneratedAccount(std::string_view username,
                                                     std::string_view emailAddress) {
    // With no configured domain no account counts as generated; otherwise the search for "@" alone
    // would match any address.
    const std::string domain = fnd::AppConfig::text("device_account_domain");
    const auto at = emailAddress.find('@');
    return !domain.empty() && at != std::string_view::npos &&
           emailAddress.find("@" + domain) != std::string_view::npos &&
           emailAddress.substr(0, at) == username;
}

void GeneratedAccountCredentials::signedIn(std::string_view username, std::string_view emailAddress,
                                           std::string_view password) {
    std::scoped_lock guard(keptLock());
    // isGeneratedAccount() takes no lock, so calling it while holding this non-recursive mutex
    // cannot deadlock.
    if (!isGeneratedAccount(username, emailAddress) || password.empty()) {
        kept().reset();
        return;
    }
    fnd::Log::addSecretValue(std::string(password));
    kept() = Credentials{std::string(emailAddress), std::string(password)};
}

std::optional<GeneratedAccountCredentials::Credentials>
GeneratedAccountCredentials::forAccount(std::string_view emailAddress) {
    std::scoped_lock guard(keptLock());
    if (!kept() || kept()->emailAddress != emailAddress) {
        return std::nullopt;
    }
    // Copied out under the lock, so a later forget() leaves the caller's copy intact.
    return kept();
}

void GeneratedAccountCredentials::forget() {
    std::scoped_lock guard(keptLock());
    kept().reset();
}
