#pragma once

#include <string>
#include <string_view>

namespace fnd {

// A language and region, such as "en_US" or "de_CH", as ICU names them.
// Value type; every function is thread-safe.
class Locale {
public:
    // ICU canonicalises the identifier ("de-ch" becomes "de_CH"); an empty or
    // unusable one gives "en_US".
    explicit Locale(std::string_view identifier = "en_US");

    // The user's locale from the environment: LC_ALL, else LC_MESSAGES, else
    // LANG, unless setCurrentForTests pinned one.
    static Locale current();
    // Pins current(); an empty identifier goes back to the environment.
    static void setCurrentForTests(std::string_view identifier);
    // The locale a POSIX locale name stands for: the codeset and modifier are
    // dropped ("de_CH.UTF-8" and "en_US@euro"), and "C", "POSIX" and an empty
    // name mean "en_US".
    static Locale fromPosixName(std::string_view name);

    const std::string& identifier() const { return identifier_; }
    // "en", "de"; lower case.
    const std::string& languageCode() const { return languageCode_; }
    // "US", "CH"; upper case, empty when the locale names no region.
    const std::string& countryCode() const { return countryCode_; }

    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

private:
    std::string identifier_;
    std::string languageCode_;
    std::string countryCode_;
};

} // namespace fnd
