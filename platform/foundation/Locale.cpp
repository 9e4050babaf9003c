/*
 * Builds locale values through ICU and decides which one applies to the process. current() prefers
 * the pinned locale; otherwise it reads the environment afresh on each call and sends the name
 * through fromPosixName to the constructor. The pinned locale is the only shared state and has its
 * own mutex.
 */
#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace fnd {

namespace {

constexpr std::string_view kFallbackIdentifier = "en_US";

struct PinnedLocale {
    std::mutex mutex;
    std::optional<Locale> locale;
};

PinnedLocale& pinnedLocale() {
    static PinnedLocale pinned;
    return pinned;
}

std::string_view environmentLocaleName() {
    // The order is the precedence, and a variable set to an empty text counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// ICU keeps whatever it is given; a language subtag is 2 to 8 letters.
bool isLanguageCode(std::string_view code) {
    return code.size() >= 2 && code.size() <= 8 &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

} // namespace

Locale::Locale(std::string_view identifier) {
    icu::Locale locale(std::string(identifier).c_str());
    // An empty or one-letter language fails the check, and then the whole identifier is replaced,
    // its region included.
    if (locale.isBogus() || !isLanguageCode(locale.getLanguage())) {
        locale = icu::Locale(std::string(kFallbackIdentifier).c_str());
    }
    identifier_ = locale.getName();
    languageCode_ = locale.getLanguage();
    countryCode_ = locale.getCountry();
}

Locale Locale::current() {
    auto& pinned = pinnedLocale();
    {
        std::scoped_lock lock(pinned.mutex);
        if (pinned.locale) {
            // The copy is made under the lock, so a later pin cannot change it.
            return *pinned.locale;
        }
    }
    return fromPosixName(environmentLocaleName());
}

void Locale::setCurrentForTests(std::string_view identifier) {
    auto& pinned = pinnedLocale();
    std::scoped_lock lock(pinned.mutex);
    if (identifier.empty()) {
        pinned.locale.reset();
    } else {
        pinned.locale = Locale(identifier);
    }
}

Locale Locale::fromPosixName(std::string_view name) {
    // Without a "." or "@" the search gives npos, and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return Locale(kFallbackIdentifier);
    }
    return Locale(name);
}

} // namespace fnd
