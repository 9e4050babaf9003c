#pragma once

#include <string>

namespace fnd {

// Letter case of the interface's own texts (titles, button words). Only the
// ASCII letters change: other bytes, UTF-8 sequences included, stay as they
// are, so a translated text is never broken apart.
class TextCase {
public:
    static std::string upper(std::string text);
    // The first letter of every word in upper case and the rest in lower
    // case: "morning run" and "MORNING RUN" both read "Morning Run".
    static std::string capitalizedWords(std::string text);
};

} // namespace fnd
