#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd {

// Percent escaping of UTF-8 texts for addresses. Escapes always use two
// upper-case hexadecimal digits per byte.
class UrlEscape {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // The escape applied once to a whole joined query: every byte except the
    // ASCII letters and digits and ! $ & ' ( ) * + , - . / : ; = ? @ _ ~ is
    // escaped. Query syntax ("&", "=") inside values therefore stays as it is.
    static std::string escapeQueryString(std::string_view text);

    // RFC 3986 component escape: only A-Z a-z 0-9 - . _ ~ stay as they are.
    static std::string escapeComponent(std::string_view text);

    // Percent decoding. "+" stays "+"; a "%" not followed by two hexadecimal
    // digits is kept as it is.
    static std::string unescape(std::string_view text);

    // "k=v&k2=v2" in the given order, each key and value component-escaped.
    static std::string buildQuery(const Pairs& pairs);
    // The inverse of buildQuery; accepts a leading "?". A field without "="
    // gives an empty value; empty fields are skipped.
    static Pairs parseQuery(std::string_view query);
};

} // namespace fnd
