/*
 * Turns texts into percent escapes and back, byte by byte, and builds and splits query strings on
 * top of that. Both escape functions share one loop and differ in the predicate that says which
 * bytes stay. Building escapes before joining, and parsing splits before decoding, so an "&" or
 * "=" inside a key or value survives the round trip.
 */
#include "platform/foundation/UrlEscape.h"

namespace fnd {

namespace {

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(unsigned char c) {
    return isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// "%" is not in the set, so text that is already escaped is escaped again: "%20" becomes "%2520".
bool isAllowedInQuery(unsigned char c) {
    return isUnreserved(c) ||
           std::string_view("!$&'()*+,/:;=?@").find(static_cast<char>(c)) != std::string_view::npos;
}

template <typename Keep> std::string escaped(std::string_view text, Keep keep) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would otherwise shift to a negative index into
        // kHexDigits.
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            result += c;
        } else {
            result += '%';
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0x0F];
        }
    }
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

std::string UrlEscape::escapeQueryString(std::string_view text) {
    return escaped(text, isAllowedInQuery);
}

std::string UrlEscape::escapeComponent(std::string_view text) {
    return escaped(text, isUnreserved);
}

std::string UrlEscape::unescape(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied literally. "%41"
        // gives 4 * 16 + 1 = 65, "A".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string UrlEscape::buildQuery(const Pairs& pairs) {
    std::string query;
    for (const auto& [key, value] : pairs) {
        if (!query.empty()) {
            query += '&';
        }
        query += escapeComponent(key);
        query += '=';
        query += escapeComponent(value);
    }
    return query;
}

UrlEscape::Pairs UrlEscape::parseQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    Pairs pairs;
    while (!query.empty()) {
        const std::size_t ampersand = query.find('&');
        const std::string_view field = query.substr(0, ampersand);
        // Advances before the empty-field check, since its continue would otherwise loop forever
        // on the same field.
        query = ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
        if (field.empty()) {
            continue;
        }
        // Just the first "=" separates: "a=b=c" gives "a" and "b=c".
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            pairs.emplace_back(unescape(field), std::string());
        } else {
            pairs.emplace_back(unescape(field.substr(0, equals)), unescape(field.substr(equals + 1)));
        }
    }
    return pairs;
}

} // namespace fnd
