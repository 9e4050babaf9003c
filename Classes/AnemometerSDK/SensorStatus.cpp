/*
 * Translates the wind meter's numeric state into a display text through one fixed table.
 */
#include "Classes/AnemometerSDK/SensorStatus.h"

const std::map<std::uint64_t, std::string>& SensorStatus::statusCodes() {
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program ends.
    static const std::map<std::uint64_t, std::string> codes{
        {0, "OK"},
        {1, "Anemometer not connected"},
        {2, "Listener not active"},
        {static_cast<std::uint64_t>(-1), "Unknown error"},
    };
    return codes;
}

std::optional<std::string> SensorStatus::statusCodeDisplayName() const {
    const auto& codes = statusCodes();
    // The cast turns -1 into 18446744073709551615, the key of "Unknown error"; a code such as 3
    // finds no entry and yields no text.
    const auto found = codes.find(static_cast<std::uint64_t>(statusCode_));
    if (found == codes.end()) {
        return std::nullopt;
    }
    return found->second;
}
