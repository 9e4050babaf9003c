#pragma once

#include <optional>
#include <string>
#include <string_view>

// The sign-in of an account the server generated for the device (its e-mail
// address at the device-account domain, its user name that address's part
// before the "@"): the update-account form needs that account's password to
// give it an address and a password of the user's own, and the server never
// tells it. What the user typed at sign-in is kept for the run of the
// application, in memory only: a password is not written to the settings,
// which other programs of the group read, nor to any other file.
//
// Thread-safe: the sign-in answers on the facade's queue, the form reads on
// the main thread.
class GeneratedAccountCredentials {
public:
    struct Credentials {
        std::string emailAddress;
        std::string password;
    };

    // Whether the server's user name and e-mail address are those of a
    // generated account (the configuration's "device_account_domain").
    static bool isGeneratedAccount(std::string_view username, std::string_view emailAddress);

    // After a sign-in that succeeded: keeps the password typed for a
    // generated account, forgets any kept one for another account.
    static void signedIn(std::string_view username, std::string_view emailAddress, std::string_view password);
    // The credentials kept for the account with that e-mail address; none
    // for another account or when none are kept.
    static std::optional<Credentials> forAccount(std::string_view emailAddress);
    static void forget();
};
