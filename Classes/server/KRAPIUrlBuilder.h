#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class KRSpot;

// Composes the addresses of the server-drawn graph and gauge pictures, with
// the common query keys, for views that load the pictures themselves. It
// keeps no state: every operation reads the settings it needs when called.
//
// The class operations below the instance ones hold the key tables that the
// graph and gauge requests share with the builder.
class KRAPIUrlBuilder {
public:
    static std::shared_ptr<KRAPIUrlBuilder> init();

    // The address of the spot's wind graph; the empty text (after an
    // assertion report) for a size or scale of 0 or below, which the server
    // cannot draw.
    std::string getGraphUrl(const KRSpot& spot, std::uint64_t width, std::uint64_t height, float scale,
                            bool windDirectionArrows, std::string_view backgroundColor,
                            std::string_view event, std::uint64_t type, bool loadExtended);
    // The address of the spot's wind gauge, drawn from its latest reading;
    // the empty text (after an assertion report) for a size of 0.
    std::string getGaugeUrl(const KRSpot& spot, std::uint64_t width, std::uint64_t height);
    // Adds "cache_buster" and the common keys to `parameters` and returns the
    // address on the main server. Stores the primary activity "Kite" first
    // when none is stored.
    std::string getUrlForService(std::string_view service, std::string_view method, fnd::Value& parameters);
    std::string copySpeedUnitKestalAbbreviationString(std::uint64_t index) const;

    // "kph", "kts", "mps", "mph" for the unit indexes 0 to 3 (the server's
    // words, not the display abbreviations); the empty text, after an
    // assertion report, for any other index.
    static std::string speedUnitWord(std::uint64_t index);
    // 2 "line2", 3 "bar", anything else "line1".
    static std::string graphTypeWord(std::uint64_t type);
    // Hours before and after now that a graph shows: 36 for an extended graph
    // drawn at a scale of at least 1, else 6.
    static std::uint64_t graphWindowHours(bool loadExtended, float scale);
    // The arrow colour of a spot's gauge: grey for a station that is down or
    // late, yellow for the own network, blue for forecast points and user
    // spots, else white.
    static std::string gaugeColorForSpot(const KRSpot& spot);
    // A number in its shortest text form: 2, 0.2, 37.8.
    static std::string numberText(float number);

    // The graph keys besides the spot's identity and the cache buster;
    // "show_virtual_obs" is "true" (callers that must not send it remove it).
    struct GraphKeys {
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        float scale = 1.0f;
        std::uint64_t windowHours = 6;
        bool windDirectionArrows = false;
        std::string unitWord;
        std::string backgroundColor;
        std::string axisColor;
        std::uint64_t type = 1;
        std::string event;
    };
    static fnd::Value graphParameters(const GraphKeys& keys);

    // The gauge keys: a dial for a spot that reports (status 1) or is late
    // (7), else a status dot. Width, height and the drawing sizes are
    // multiplied by the main screen's scale.
    struct GaugeKeys {
        std::uint64_t spotStatus = 0;
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        std::string windSpeed;
        std::string windDirection;
        std::string windDirectionText;
        std::string arrowColor;
    };
    static fnd::Value gaugeParameters(const GaugeKeys& keys);
    // The keys of a spot's gauge from its latest reading.
    static GaugeKeys gaugeKeysForSpot(const KRSpot& spot, std::uint64_t width, std::uint64_t height);
};
