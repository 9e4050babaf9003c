#pragma once

#include <string>
#include <string_view>

namespace fnd {

// Letter case of the interface's own texts (titles, button words) and of
// protocol words (schemes, header names, tokens). Only the ASCII letters
// change or compare without case: other bytes, UTF-8 sequences included, stay
// as they are, so a translated text is never broken apart.
class TextCase {
public:
    static std::string upper(std::string text);
    static std::string lower(std::string text);
    // The same text but for the case of ASCII letters.
    static bool equalIgnoringCase(std::string_view a, std::string_view b);
    // Orders as the lower-case forms would.
    static bool lessIgnoringCase(std::string_view a, std::string_view b);
    // The first letter of every word in upper case and the rest in lower
    // case: "morning run" and "MORNING RUN" both read "Morning Run".
    static std::string capitalizedWords(std::string text);
};

} // namespace fnd
