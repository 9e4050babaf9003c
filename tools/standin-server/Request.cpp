/*
 * Splits a query string into decoded pairs and looks up query values and headers. setQueryText()
 * refills the three query members together, and the query lookups then read the multimap. Header
 * lookups put the wanted name in lower case, so they match only names stored in lower case.
 */
#include "tools/standin-server/Request.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace standin {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string decodeQueryComponent(std::string_view component) {
    return httplib::detail::decode_url(std::string(component), true);
}

} // namespace

bool Request::hasQuery(std::string_view key) const {
    return query.find(std::string(key)) != query.end();
}

std::string Request::queryValue(std::string_view key) const {
    auto found = query.find(std::string(key));
    return found == query.end() ? std::string() : found->second;
}

bool Request::hasHeader(std::string_view name) const {
    return headers.find(lowerCase(name)) != headers.end();
}

std::string Request::header(std::string_view name) const {
    auto found = headers.find(lowerCase(name));
    return found == headers.end() ? std::string() : found->second;
}

void Request::setQueryText(std::string_view rawQueryText) {
    rawQuery = std::string(rawQueryText);
    queryPairs.clear();
    query.clear();
    std::string_view rest = rawQueryText;
    while (!rest.empty()) {
        auto ampersand = rest.find('&');
        std::string_view item = rest.substr(0, ampersand);
        rest = ampersand == std::string_view::npos ? std::string_view() : rest.substr(ampersand + 1);
        if (item.empty()) {
            continue;
        }
        auto equals = item.find('=');
        // Decoding comes after the split, so an escaped separator stays inside its value:
        // "a=1%262&b" gives a with "1&2" and b with empty text.
        std::string key = decodeQueryComponent(item.substr(0, equals));
        std::string value =
            equals == std::string_view::npos ? std::string() : decodeQueryComponent(item.substr(equals + 1));
        // This copy must come first, since the next line moves both strings away.
        queryPairs.emplace_back(key, value);
        query.emplace(std::move(key), std::move(value));
    }
}

} // namespace standin
