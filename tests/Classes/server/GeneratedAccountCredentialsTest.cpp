/*
 * Checks the store that remembers the password of a generated account. A sign-in goes in through
 * signedIn, and forAccount hands back address and password only when asked for that same address.
 * The store is static, so each sign-in here acts on what the one before it left.
 */
#include <gtest/gtest.h>

#include "Classes/server/GeneratedAccountCredentials.h"
#include "platform/foundation/ScopeGuard.h"

namespace {

// The configuration's device-account domain is "devices.velmora.invalid".
TEST(GeneratedAccountCredentialsTest, OnlyAGeneratedAccountsPasswordIsKeptAndOnlyForThatAccount) {
    // Empties the static store however the test ends, so the password does not reach a later test.
    fnd::ScopeGuard forget([] { GeneratedAccountCredentials::forget(); });
    struct Case {
        const char* name;
        const char* username;
        const char* email;
        bool generated;
    };
    const Case cases[] = {
        {"generated", "kiter7", "kiter7@devices.velmora.invalid", true},
        {"a user name other than the address's", "rider", "kiter7@devices.velmora.invalid", false},
        {"another domain", "kiter7", "kiter7@example.com", false},
        {"no address", "kiter7", "", false},
        {"the domain without its @", "kiter7", "kiter7.devices.velmora.invalid", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeneratedAccountCredentials::isGeneratedAccount(c.username, c.email), c.generated);
        // The rows build on each other. The first leaves a password for kiter7's address, so the
        // second, with the same address but the user name "rider", also shows that a sign-in which
        // does not qualify drops the earlier entry.
        GeneratedAccountCredentials::signedIn(c.username, c.email, "typed-2014");
        const auto kept = GeneratedAccountCredentials::forAccount(c.email);
        EXPECT_EQ(kept.has_value(), c.generated);
        if (kept) {
            EXPECT_EQ(kept->emailAddress, c.email);
            EXPECT_EQ(kept->password, "typed-2014");
        }
    }

    GeneratedAccountCredentials::signedIn("kiter7", "kiter7@devices.velmora.invalid", "typed-2014");
    EXPECT_FALSE(GeneratedAccountCredentials::forAccount("other@devices.velmora.invalid"))
        << "another account's sign-in";
    GeneratedAccountCredentials::signedIn("rider@example.com", "rider@example.com", "offshore-2014");
    EXPECT_FALSE(GeneratedAccountCredentials::forAccount("kiter7@devices.velmora.invalid"))
        << "a later sign-in to a real account forgets it";
    GeneratedAccountCredentials::signedIn("kiter7", "kiter7@devices.velmora.invalid", "typed-2014");
    GeneratedAccountCredentials::forget();
    EXPECT_FALSE(GeneratedAccountCredentials::forAccount("kiter7@devices.velmora.invalid"));
}

} // namespace
