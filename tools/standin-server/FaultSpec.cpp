/*
 * Parses the command line's compact fault notation into a path and a Fault. The text is split at
 * its last colon, then the options are applied one by one to the same Fault, and one bad option
 * rejects the whole text.
 */
#include "tools/standin-server/FaultSpec.h"

#include <charconv>
#include <cmath>

namespace standin {

namespace {

// Accepts the text only if the number uses all of it, so "5s", " 5" and an empty text give
// nothing.
template <class Number> std::optional<Number> faultSpecNumber(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

bool applyFaultOption(std::string_view option, Fault& fault) {
    const auto equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    // Kept apart from an empty value so that "drop" is accepted while "drop=" falls through to the
    // final refusal.
    const bool hasValue = equals != std::string_view::npos;
    if (name == "drop" && !hasValue) {
        fault.dropConnection = true;
    } else if (name == "malformed" && !hasValue) {
        fault.malformedBody = true;
    } else if (name == "empty" && !hasValue) {
        fault.emptyBody = true;
    } else if (name == "delay" && hasValue) {
        const auto seconds = faultSpecNumber<double>(value);
        // from_chars also reads "inf" and "nan" as doubles, hence the finite test beside the sign
        // test.
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
            return false;
        }
        fault.delaySeconds = *seconds;
    } else if (name == "status" && hasValue) {
        const auto status = faultSpecNumber<int>(value);
        if (!status || *status < 100 || *status > 599) {
            return false;
        }
        fault.httpStatus = *status;
    } else if (name == "times" && hasValue) {
        const auto times = faultSpecNumber<int>(value);
        if (!times || *times < 1) {
            return false;
        }
        fault.times = *times;
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<FaultSpec> FaultSpec::parse(std::string_view text) {
    // The last colon is the separator, so a path may hold colons itself: "/a:b:delay=5,times=2"
    // gives path "/a:b", a delay of 5 and a count of 2.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        return std::nullopt;
    }
    FaultSpec spec;
    spec.path = std::string(text.substr(0, colon));
    std::string_view options = text.substr(colon + 1);
    while (!options.empty()) {
        const auto comma = options.find(',');
        // A doubled comma yields an empty option name, which is refused like an unknown one.
        if (!applyFaultOption(options.substr(0, comma), spec.fault)) {
            return std::nullopt;
        }
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return spec;
}

} // namespace standin
