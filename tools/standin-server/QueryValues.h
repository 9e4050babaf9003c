#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Request;

// Strict reads of query values: a value that is not wholly a number reads as
// none, so a malformed parameter is told apart from a missing one.
class QueryValues {
public:
    static std::optional<double> number(std::string_view text);
    static std::optional<std::int64_t> integer(std::string_view text);
    static std::optional<double> number(const Request& request, std::string_view key);
    static std::optional<std::int64_t> integer(const Request& request, std::string_view key);

    // The items of a comma-separated list, trimmed, without empty items.
    static std::vector<std::string> items(std::string_view text);
    // A comma-separated list of whole numbers; none when any item is not one.
    static std::optional<std::vector<std::int64_t>> integers(std::string_view text);

    // "true"/"false", "1"/"0", "yes"/"no" in any case.
    static std::optional<bool> flag(std::string_view text);

    // ASCII letters in lower case; other bytes as they are.
    static std::string lowerCase(std::string_view text);
};

} // namespace standin
