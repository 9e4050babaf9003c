/*
 * Turns an address string into a checked URLSchemeAddress, or into a reason for refusing it.
 * parse() compares the scheme first, then looks for the wind-meter answer, whose JSON must not be
 * cut at colons or slashes, and only then splits the rest at slashes for the other paths. Numbers
 * go through strict readers and range checks before they are stored. The pieces are views into the
 * caller's string, so text that is kept gets copied.
 */
#include "Classes/shell/URLSchemeAddress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/TextCase.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/Value.h"

namespace {

constexpr std::string_view kAddressScheme = "velmora";
constexpr std::string_view kWindMeterAnswerPath = "tlwindmeter";

// The result is none in every case, which lets a parser refuse in one return statement. `problem`
// may be null.
std::optional<URLSchemeAddress> refuseAddress(std::string* problem, std::string reason) {
    if (problem) {
        *problem = std::move(reason);
    }
    return std::nullopt;
}

// The whole scheme, in any letter case: "velmoraEVIL:" names another application.
bool schemeNamesThisApplication(std::string_view scheme) {
    return fnd::TextCase::equalIgnoringCase(scheme, kAddressScheme);
}

// Gives one component more than there are slashes, so the list is never empty and front() is valid
// even for empty text. Empty components are kept: "//map" gives "", "" and "map", and its first
// component matches no path.
std::vector<std::string_view> splitAddressPath(std::string_view path) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            components.push_back(path.substr(start));
            return components;
        }
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

// A decimal number written out whole: no blanks, no sign "+", finite.
std::optional<double> readAddressDecimal(std::string_view text) {
    double number = 0;
    const char* end = text.data() + text.size();
    // The fixed format stops at an exponent, so "1e2" is refused because reading ends at the "e".
    // from_chars also reads "inf" and "nan", which the finite check turns away.
    const auto [stop, error] = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Digits only, optionally after a "-" (which only "-0" survives the range
// checks of the callers).
std::optional<std::int64_t> readAddressWholeNumber(std::string_view text) {
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int64_t> readAddressId(std::string_view text) {
    // Checking the first character refuses any sign, "-0" included. Leading zeros pass, so "007"
    // is id 7, while "0" fails the check below and a number too large for 64 bits fails to read.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto id = readAddressWholeNumber(text);
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return id;
}

// A reading of the answer: none when the answer left it out (or null),
// an error when it is there but no usable number.
bool readWindMeterValue(const fnd::Value& answer, std::string_view key, double maximum,
                        std::optional<double>& target, std::string* problem) {
    // Returning true with `target` untouched is how a left-out value stays none; false means the
    // whole answer is refused.
    const fnd::Value* value = fnd::member(answer, key);
    if (!value || value->is_null()) {
        return true;
    }
    if (!value->is_number()) {
        refuseAddress(problem, "wind-meter value " + std::string(key) + " is not a number");
        return false;
    }
    const double number = value->get<double>();
    if (!std::isfinite(number) || number < 0 || number > maximum) {
        refuseAddress(problem, "wind-meter value " + std::string(key) + " is out of range");
        return false;
    }
    target = number;
    return true;
}

std::optional<URLSchemeAddress> parseWindMeterAnswer(std::string_view escapedPayload, std::string* problem) {
    if (escapedPayload.empty()) {
        return refuseAddress(problem, "wind-meter answer without a payload");
    }
    const std::string text = fnd::UrlEscape::unescape(escapedPayload);
    const auto answer = fnd::parseJson(text);
    if (!answer || !answer->is_object()) {
        return refuseAddress(problem, "wind-meter answer is not a JSON object");
    }
    URLSchemeAddress address;
    address.kind = URLSchemeAddress::Kind::WindMeterAnswer;
    std::optional<double> direction;
    // The || stops at the first bad value, so `problem` names that one.
    if (!readWindMeterValue(*answer, "obs_avg", URLSchemeAddress::kMaximumWindSpeed, address.averageSpeed,
                            problem) ||
        !readWindMeterValue(*answer, "obs_gust", URLSchemeAddress::kMaximumWindSpeed, address.gustSpeed,
                            problem) ||
        !readWindMeterValue(*answer, "obs_direction_true", URLSchemeAddress::kMaximumDirection, direction,
                            problem)) {
        return std::nullopt;
    }
    if (direction) {
        // The range check makes the cast fit an int, and the fraction is cut off rather than
        // rounded: 359.9 becomes 359. An answer of 360 stays 360.
        address.direction = static_cast<int>(*direction);
    }
    if (!address.averageSpeed && !address.gustSpeed && !address.direction) {
        return refuseAddress(problem, "wind-meter answer holds no reading");
    }
    return address;
}

std::optional<URLSchemeAddress> parseMapAddress(const std::vector<std::string_view>& components,
                                                std::string* problem) {
    // The path name counts as the first component, so four values make five. Further components
    // are ignored, and the mode may be empty: "map/10/20/5/" passes with mode "".
    if (components.size() < 5) {
        return refuseAddress(problem, "map address needs latitude, longitude, zoom and mode");
    }
    const auto latitude = readAddressDecimal(components[1]);
    if (!latitude || std::fabs(*latitude) > URLSchemeAddress::kMaximumLatitude) {
        return refuseAddress(problem, "map latitude is not a number within the map");
    }
    const auto longitude = readAddressDecimal(components[2]);
    if (!longitude || std::fabs(*longitude) > URLSchemeAddress::kMaximumLongitude) {
        return refuseAddress(problem, "map longitude is not a number within ±180");
    }
    const auto zoomLevel = readAddressWholeNumber(components[3]);
    if (!zoomLevel || *zoomLevel < 0 || *zoomLevel > URLSchemeAddress::kMaximumZoomLevel) {
        return refuseAddress(problem, "map zoom is not a whole number from 0 to 20");
    }
    URLSchemeAddress address;
    address.kind = URLSchemeAddress::Kind::Map;
    address.latitude = *latitude;
    address.longitude = *longitude;
    // Narrowing loses nothing, as the zoom is known to lie within 0 to 20.
    address.zoomLevel = static_cast<int>(*zoomLevel);
    address.mode = std::string(components[4]);
    return address;
}

} // namespace

std::optional<URLSchemeAddress> URLSchemeAddress::parse(std::string_view url, std::string* problem) {
    // The first colon ends the scheme; later ones belong to the rest.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return refuseAddress(problem, "not an address");
    }
    if (!schemeNamesThisApplication(url.substr(0, colon))) {
        return refuseAddress(problem, "not an address of this application");
    }
    const std::string_view rest = url.substr(colon + 1);

    // The answer's JSON holds colons and may hold slashes, so it is the whole
    // rest of the address.
    if (rest.substr(0, rest.find('/')) == kWindMeterAnswerPath) {
        if (rest.size() <= kWindMeterAnswerPath.size()) {
            return refuseAddress(problem, "wind-meter answer without a payload");
        }
        return parseWindMeterAnswer(rest.substr(kWindMeterAnswerPath.size() + 1), problem);
    }

    // These paths end at the next colon, and what follows it is dropped: "velmora:spot/12:34"
    // gives id 12.
    const std::vector<std::string_view> components = splitAddressPath(rest.substr(0, rest.find(':')));
    const std::string_view path = components.front();
    if (path == "map") {
        return parseMapAddress(components, problem);
    }
    // Left without a value because each branch below either sets it or returns.
    Kind kind;
    if (path == "spot") {
        kind = Kind::Spot;
    } else if (path == "favspot") {
        kind = Kind::FavoriteSpot;
    } else if (path == "profile") {
        kind = Kind::Profile;
    } else if (path == "onsite") {
        kind = Kind::OnsiteReport;
    } else if (path == "windmeter") {
        if (components.size() < 2) {
            return refuseAddress(problem, "wind-meter address without a payload");
        }
        URLSchemeAddress address;
        address.kind = Kind::WindMeterPayload;
        // Taken as it stands, without unescaping, and only up to the next slash or colon.
        address.payload = std::string(components[1]);
        return address;
    } else {
        return refuseAddress(problem, "no such address path");
    }
    if (components.size() < 2) {
        return refuseAddress(problem, std::string(path) + " address without an id");
    }
    // Shared by the four paths that carry an id; components after the id are ignored, so
    // "spot/12/x" is spot 12.
    const auto id = readAddressId(components[1]);
    if (!id) {
        return refuseAddress(problem, std::string(path) + " id is not a positive whole number");
    }
    URLSchemeAddress address;
    address.kind = kind;
    address.id = *id;
    return address;
}
