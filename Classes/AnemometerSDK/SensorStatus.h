#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The state of the wind meter as a code with a text.
class SensorStatus {
public:
    // The texts by code, keyed as unsigned numbers: "Unknown error" sits
    // under -1 with all bits set.
    static const std::map<std::uint64_t, std::string>& statusCodes();

    std::int64_t statusCode() const { return statusCode_; }
    void setStatusCode(std::int64_t code) { statusCode_ = code; }

    // The text of the code; none for a code without one.
    std::optional<std::string> statusCodeDisplayName() const;
    std::int64_t statusCodeNumericValue() const { return statusCode_; }

private:
    std::int64_t statusCode_ = 0;
};
