#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// One request as the stand-in received it; routes get it and tests read the
// recorded copies.
struct Request {
    std::string method;
    // Percent-decoded, with its leading "/", without the query.
    std::string path;
    // The query exactly as sent, still escaped, so tests can check how a
    // client escaped its parameters.
    std::string rawQuery;
    // The decoded query in the order sent ("+" reads as a space).
    std::vector<std::pair<std::string, std::string>> queryPairs;
    // The same pairs by key.
    std::multimap<std::string, std::string> query;
    // Header names in lower case.
    std::multimap<std::string, std::string> headers;
    std::string body;

    bool hasQuery(std::string_view key) const;
    // The first value of `key`, or empty text.
    std::string queryValue(std::string_view key) const;
    bool hasHeader(std::string_view name) const;
    // The first value of the header `name` (any case), or empty text.
    std::string header(std::string_view name) const;

    // Fills rawQuery, queryPairs and query from the text after "?".
    void setQueryText(std::string_view rawQueryText);
};

} // namespace standin
