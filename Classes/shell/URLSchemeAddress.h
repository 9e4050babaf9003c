#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One address of the application's "velmora:" scheme, as other applications
// open it, read and checked before anything acts on it. The path follows the
// scheme's colon directly ("velmora:map/..."; "velmora://map/..." names no
// path). Forms:
//   map/latitude/longitude/zoom/mode   spot/id   favspot/id   profile/id
//   onsite/id   windmeter/payload   tlwindmeter/<percent-escaped JSON>
// The last is the companion wind meter's answer: the whole rest of the
// address is its JSON object, with the optional numbers "obs_avg" and
// "obs_gust" (m/s) and "obs_direction_true" (degrees).
//
// Addresses come from outside the application, so parse() accepts only
// values a screen can use: latitudes within the map's ±85.0511, longitudes
// within ±180, zoom levels 0 to 20, ids positive whole numbers, wind-meter
// values finite and in range. Everything else is refused with the reason.
class URLSchemeAddress {
public:
    enum class Kind { Map, Spot, FavoriteSpot, Profile, OnsiteReport, WindMeterPayload, WindMeterAnswer };

    static constexpr double kMaximumLatitude = 85.0511;
    static constexpr double kMaximumLongitude = 180;
    static constexpr int kMaximumZoomLevel = 20;
    static constexpr double kMaximumWindSpeed = 150;
    static constexpr double kMaximumDirection = 360;

    // None, with the reason in `problem` when given, for an address that does
    // not check out.
    static std::optional<URLSchemeAddress> parse(std::string_view url, std::string* problem = nullptr);

    Kind kind = Kind::Map;
    // Map
    double latitude = 0;
    double longitude = 0;
    int zoomLevel = 0;
    std::string mode;
    // Spot, favourite spot, profile and onsite report
    std::int64_t id = 0;
    // The text of the logged-only wind-meter path
    std::string payload;
    // The wind meter's answer; a value the answer left out stays none.
    std::optional<double> averageSpeed;
    std::optional<double> gustSpeed;
    std::optional<int> direction;
};
