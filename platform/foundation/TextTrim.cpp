#include "platform/foundation/TextTrim.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace fnd {

namespace {

// The code point that starts at `at`, or none when the bytes there are no
// UTF-8: such bytes are never taken for white space.
bool whiteSpaceAt(std::string_view text, std::size_t at, std::size_t& next) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t offset = static_cast<int32_t>(at);
    UChar32 character = 0;
    U8_NEXT(bytes, offset, static_cast<int32_t>(text.size()), character);
    next = static_cast<std::size_t>(offset);
    return character >= 0 && u_isUWhiteSpace(character);
}

} // namespace

std::string TextTrim::trimmed(std::string_view text) {
    std::size_t start = 0;
    std::size_t next = 0;
    while (start < text.size() && whiteSpaceAt(text, start, next)) {
        start = next;
    }
    // The end of the last code point that is not white space.
    std::size_t end = start;
    for (std::size_t at = start; at < text.size(); at = next) {
        if (!whiteSpaceAt(text, at, next)) {
            end = next;
        }
    }
    return std::string(text.substr(start, end - start));
}

} // namespace fnd
