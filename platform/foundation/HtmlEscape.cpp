/*
 * Replaces special characters in a single pass over the input, so an ampersand it writes is not
 * escaped again.
 */
#include "platform/foundation/HtmlEscape.h"

namespace fnd {

std::string HtmlEscape::escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Working by byte is enough for UTF-8: bytes of multi-byte characters never equal these ASCII
    // ones.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        case '\\':
            escaped += "&#92;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace fnd
