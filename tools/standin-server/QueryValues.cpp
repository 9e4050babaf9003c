/*
 * Turns query text into numbers, flags and lists, answering none when the text does not fit
 * instead of guessing. The overloads that take a request fetch the decoded value and pass it to
 * the text versions, while integers() cuts its list with items() and reads the pieces with
 * integer(). Nothing is kept between calls.
 */
#include "tools/standin-server/QueryValues.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/standin-server/Request.h"

namespace standin {

namespace {

std::string_view trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<double> QueryValues::number(std::string_view text) {
    std::string value(trimmed(text));
    if (value.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover value
    // would reject good input.
    errno = 0;
    double parsed = std::strtod(value.c_str(), &end);
    // Each test catches something else: errno a value out of range, the end pointer trailing text
    // such as "12km", and isfinite the words "inf" and "nan", which strtod accepts without an
    // error.
    if (errno != 0 || end != value.c_str() + value.size() || !std::isfinite(parsed)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::int64_t> QueryValues::integer(std::string_view text) {
    std::string value(trimmed(text));
    if (value.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(value.c_str(), &end, 10);
    if (errno != 0 || end != value.c_str() + value.size()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(parsed);
}

// An absent key arrives as empty text and so reads as none, just like a malformed value;
// Request::hasQuery tells the two apart.
std::optional<double> QueryValues::number(const Request& request, std::string_view key) {
    return number(request.queryValue(key));
}

std::optional<std::int64_t> QueryValues::integer(const Request& request, std::string_view key) {
    return integer(request.queryValue(key));
}

std::vector<std::string> QueryValues::items(std::string_view text) {
    std::vector<std::string> found;
    while (true) {
        auto comma = text.find(',');
        std::string_view item = trimmed(text.substr(0, comma));
        if (!item.empty()) {
            found.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            return found;
        }
        text.remove_prefix(comma + 1);
    }
}

// One bad item voids the whole list: "4,x" gives none, while "4,,7" gives 4 and 7, and empty text
// gives an empty list.
std::optional<std::vector<std::int64_t>> QueryValues::integers(std::string_view text) {
    std::vector<std::int64_t> numbers;
    for (const std::string& item : items(text)) {
        auto parsed = integer(item);
        if (!parsed) {
            return std::nullopt;
        }
        numbers.push_back(*parsed);
    }
    return numbers;
}

std::optional<bool> QueryValues::flag(std::string_view text) {
    std::string word = lowerCase(trimmed(text));
    if (word == "true" || word == "1" || word == "yes") {
        return true;
    }
    if (word == "false" || word == "0" || word == "no") {
        return false;
    }
    return std::nullopt;
}

std::string QueryValues::lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace standin
