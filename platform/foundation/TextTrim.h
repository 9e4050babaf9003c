#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The ends of a text a user typed: blanks, tabs and line breaks (Unicode
// white space, as ICU knows it) before the first and after the last visible
// character.
class TextTrim {
public:
    // The text without the white space at its ends; within, it stays as it
    // is. Bytes that are not UTF-8 are left where they are.
    static std::string trimmed(std::string_view text);
};

} // namespace fnd
