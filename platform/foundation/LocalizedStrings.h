#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The application's string tables: <resources>/strings/<language>.json, each
// a dictionary from a key (the English wording or a symbolic key such as
// "APP_REVIEW_REVIEW") to the text shown. A key missing from the language's
// table is looked up in en.json, and a key missing there reads as itself.
// Tables are loaded once per resources folder and language. Thread-safe.
class LocalizedStrings {
public:
    static std::string localizedString(std::string_view key);

    // setLanguage(), else the language of LC_ALL, LC_MESSAGES or LANG
    // ("de_CH.UTF-8" gives "de"), else "en".
    static std::string language();
    // Tests and the host; an empty text goes back to the environment.
    static void setLanguage(std::string language);
};

// The text shown for `key`, in the short form that screens write.
inline std::string localized(std::string_view key) {
    return fnd::LocalizedStrings::localizedString(key);
}

} // namespace fnd
