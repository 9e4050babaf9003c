#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

enum class LogLevel { Debug, Info, Warning, Error };

// The local console (standard error). Every line passes through redact()
// first, so no session token, password, API key, user name or e-mail
// address reaches it in the clear.
// Thread-safe; each line is written whole.
class Log {
public:
    static void debug(std::string_view line);
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    static void write(LogLevel level, std::string_view line);

    // Lines below this level are dropped. Default: Info.
    static void setMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();

    // Replaces by "(redacted)" the values of secret keys wherever they appear
    // as query or form fields (key=value up to "&", a blank or a quote), as
    // JSON members ("key": "value" or "key": 123, also inside an escaped JSON
    // text), and every text registered with addSecretValue, also in its
    // percent-escaped forms.
    // Keys compare without regard to case. A key pattern may start or end with
    // "*" to match any key containing, starting or ending with the rest. Built
    // in: "tl_token", "tl_pass", "tl_apikey", "api_key", "*password*" (which
    // covers "password" and every "tl_password..." key), "iphone_token" (the
    // push token), and the account's names: "tl_user", "*username*" (the
    // stored "credentials_username" and "userName" among them) and "*email*"
    // ("credentials_email_address").
    static std::string redact(std::string_view text);
    static void addSecretKey(std::string key);
    // Values shorter than 4 characters are ignored: blanking them everywhere
    // would make the console unreadable without protecting anything.
    static void addSecretValue(std::string value);

    // Tests: keeps the last lines written (after redaction, without the level
    // prefix) in memory.
    static void captureForTests(bool enabled);
    static std::vector<std::string> capturedLines();
    static void clearCaptured();
};

} // namespace fnd
