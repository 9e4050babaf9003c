#pragma once

#include <cstddef>
#include <string_view>

namespace fnd {

// How long a UTF-8 text is as a reader sees it.
class TextLength {
public:
    // User-perceived characters: a letter with its accents, an emoji with
    // its modifiers or a Hangul syllable counts once, however many bytes
    // and code points it takes. Bytes that are not UTF-8 count one each.
    static std::size_t characters(std::string_view text);
};

} // namespace fnd
