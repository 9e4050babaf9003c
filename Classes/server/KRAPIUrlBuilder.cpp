/*
 * Builds the request addresses for a spot's wind graph and wind gauge pictures. Both take the same
 * path: the size is checked, the values are collected in a key struct, the struct is turned into a
 * parameter table, and getUrlForService adds the cache key and composes the address with the
 * stored token and activity. The graph table also gets keys that identify the spot, while the
 * gauge table carries just the reading and its colours. No state is kept between calls, but
 * getUrlForService can write a default activity to the settings.
 */
#include "Classes/server/KRAPIUrlBuilder.h"

#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIRequest.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UIDevice.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/WholeNumber.h"

namespace {

constexpr const char* kGraphService = "krengine/rest/graph/";
constexpr const char* kDefaultActivity = "Kite";
constexpr const char* kBuilderAxisColor = "0xffffff";
// Both windows count the hours on one side of now, so the graph spans twice as much: 72 hours for
// the extended window and 12 for the short one.
constexpr std::uint64_t kExtendedWindowHours = 36;
constexpr std::uint64_t kShortWindowHours = 6;
// The gauge's direction when there is none to draw.
constexpr int kNoGaugeDirection = -1;

// The finite check is needed besides the comparison, because positive infinity is also greater
// than 0. NaN fails both.
bool isUsableGraphScale(float scale) {
    return std::isfinite(scale) && scale > 0.0f;
}

} // namespace

std::shared_ptr<KRAPIUrlBuilder> KRAPIUrlBuilder::init() {
    return std::make_shared<KRAPIUrlBuilder>();
}

// The index is checked before the table is read, so a unit setting the table does not cover gives
// the empty text instead of a read past its end.
std::string KRAPIUrlBuilder::speedUnitWord(std::uint64_t index) {
    if (index >= UnitWords::kWindSpeedWords.size()) {
        KR_REPORT_ASSERT("No server word for the speed unit %lu.", index);
        return {};
    }
    return UnitWords::kWindSpeedWords[index];
}

// Forwards to speedUnitWord, so the result is the word used in requests and not a display
// abbreviation.
std::string KRAPIUrlBuilder::copySpeedUnitKestalAbbreviationString(std::uint64_t index) const {
    return speedUnitWord(index);
}

std::string KRAPIUrlBuilder::graphTypeWord(std::uint64_t type) {
    switch (type) {
    case 2:
        return "line2";
    case 3:
        return "bar";
    default:
        return "line1";
    }
}

// Both conditions must hold: an extended graph at scale 0.5 still gets the short window.
std::uint64_t KRAPIUrlBuilder::graphWindowHours(bool loadExtended, float scale) {
    return loadExtended && scale >= 1.0f ? kExtendedWindowHours : kShortWindowHours;
}

// The order of the checks decides the colour. Status comes first, so a late station of the own
// network is grey and not yellow; the provider comes next, so a user spot of that network is
// yellow and not blue.
std::string KRAPIUrlBuilder::gaugeColorForSpot(const KRSpot& spot) {
    if (spot.spotStatus() == KRSpot::Down || spot.spotStatus() == KRSpot::Late) {
        return "0xc0c0c0";
    }
    if (spot.provider() == KRSpot::kOwnNetworkProvider) {
        return "0xfbdf0f";
    }
    if (spot.type() == KRSpot::NowcastPoint || spot.type() == KRSpot::UserDefinedSpot) {
        return "0x92A9D4";
    }
    return "0xffffff";
}

// The float overload of to_chars writes the fewest digits that read back as the same float.
// Widening to double first would turn 0.2 into 0.20000000298023224. The output has no terminating
// zero, so the text ends at the returned pointer.
std::string KRAPIUrlBuilder::numberText(float number) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), number);
    return std::string(text.data(), result.ptr);
}

fnd::Value KRAPIUrlBuilder::graphParameters(const GraphKeys& keys) {
    // Signed before it is negated below: an unsigned 6 would wrap to a huge number instead of
    // giving the start offset -6.
    const auto hours = static_cast<std::int64_t>(keys.windowHours);
    // The width passed in stands for 12 hours, and the picture grows with the window so that an
    // hour keeps its width. For a width of 320, the 6-hour window gives 320 * 6 * 2 / 12 = 320 and
    // the 36-hour window gives 1920. Multiplying before dividing keeps the whole-number division
    // exact for both windows.
    return fnd::Value{{"graph_width", keys.width * keys.windowHours * 2 / 12},
                      {"graph_height", keys.height},
                      {"scale", numberText(keys.scale)},
                      {"hide_arrows", keys.windDirectionArrows ? "false" : "true"},
                      {"units_wind", keys.unitWord},
                      {"color_plot_bg", keys.backgroundColor},
                      {"color_axes", keys.axisColor},
                      {"hide_watermark", "true"},
                      {"type", graphTypeWord(keys.type)},
                      {"time_end_offset_hours", hours},
                      {"time_start_offset_hours", -hours},
                      {"image_format", "png"},
                      {"format", "raw"},
                      {"show_virtual_obs", "true"},
                      {"event", keys.event}};
}

KRAPIUrlBuilder::GaugeKeys KRAPIUrlBuilder::gaugeKeysForSpot(const KRSpot& spot, std::uint64_t width,
                                                             std::uint64_t height) {
    GaugeKeys keys;
    keys.spotStatus = spot.spotStatus();
    keys.width = width;
    keys.height = height;
    const auto& observation = spot.observation();
    // The reading stays in the unit the spot request asked for. What the
    // station did not measure (or sent beyond any reading's range) goes as
    // missing, never as a calm from the north: no speed, which leaves the
    // dial without a number, and the direction -1, the server's word for
    // none. A direction that no whole number holds goes as none does.
    const auto average = observation ? observation->averageInMPS() : std::nullopt;
    // Speed and direction are looked up separately, so a station that measured just one of them
    // still has that one sent.
    const auto direction = observation ? observation->directionInDegree() : std::nullopt;
    const auto wholeDirection = direction ? fnd::WholeNumber::towardZero(*direction) : std::nullopt;
    keys.windSpeed = average ? fnd::format("%.1f", *average) : std::string();
    keys.windDirection = fnd::format("%d", wholeDirection.value_or(kNoGaugeDirection));
    keys.windDirectionText = observation ? observation->directionString().value_or("") : "";
    keys.arrowColor = gaugeColorForSpot(spot);
    return keys;
}

// Sizes come in as points and go out as pixels. Width and height are cut to whole pixels, so 55
// points at a screen scale of 1.5 give 82, while radius and tick sizes keep their fractions.
fnd::Value KRAPIUrlBuilder::gaugeParameters(const GaugeKeys& keys) {
    const double screenScale = UIDevice::mainScreenScale();
    const bool dial = keys.spotStatus == KRSpot::Reporting || keys.spotStatus == KRSpot::Late;
    const auto width = static_cast<double>(keys.width);
    fnd::Value parameters{
        {"width", static_cast<std::uint64_t>(width * screenScale)},
        {"height", static_cast<std::uint64_t>(static_cast<double>(keys.height) * screenScale)},
        {"radius", width * (dial ? 0.325 : 0.1) * screenScale},
        {"font_size_px", 24 * screenScale},
        {"wind_dir_txt", keys.windDirectionText},
        {"format", "raw"},
        {"color_image_bg", "0x2B2B2B"},
        {"color_gauge_line", "0xffffff"},
        {"color_trans", "0x2B2B2B"},
        {"color_arrow", keys.arrowColor},
    };
    // The tick sizes and the reading go out just for a dial. A dot sends the status as its message
    // code instead and fills its background with the arrow colour, so the reading in the keys is
    // not used.
    if (dial) {
        parameters["maj_tic_width"] = 2 * screenScale;
        parameters["maj_tic_len"] = 7 * screenScale;
        parameters["min_tic_width"] = screenScale;
        parameters["min_tic_len"] = 4 * screenScale;
        parameters["wind_speed"] = keys.windSpeed;
        parameters["wind_dir"] = keys.windDirection;
    } else {
        parameters["wind_dir"] = kNoGaugeDirection;
        parameters["type"] = "dot";
        parameters["color_gauge_bg"] = keys.arrowColor;
        parameters["message_code"] = keys.spotStatus;
    }
    fnd::Log::info(fnd::format("spot status: %d", static_cast<int>(keys.spotStatus)));
    return parameters;
}

std::string KRAPIUrlBuilder::getGraphUrl(const KRSpot& spot, std::uint64_t width, std::uint64_t height,
                                         float scale, bool windDirectionArrows,
                                         std::string_view backgroundColor, std::string_view event,
                                         std::uint64_t type, bool loadExtended) {
    // Refused before the settings are read or the address is composed, so a bad size has no side
    // effect beyond the report.
    if (width == 0 || height == 0 || !isUsableGraphScale(scale)) {
        KR_REPORT_ASSERT("A graph of %lu x %lu points at scale %f cannot be drawn.", width, height,
                         static_cast<double>(scale));
        return {};
    }
    GraphKeys keys;
    keys.width = width;
    keys.height = height;
    keys.scale = scale;
    keys.windowHours = graphWindowHours(loadExtended, scale);
    keys.windDirectionArrows = windDirectionArrows;
    // An unknown unit index leaves this word empty; the address is still built, with an empty
    // "units_wind".
    keys.unitWord = speedUnitWord(KRAPI::sharedKRAPI()->unitSettingIndex("units_wind_speed"));
    keys.backgroundColor = backgroundColor;
    keys.axisColor = kBuilderAxisColor;
    keys.type = type;
    keys.event = event;
    fnd::Value parameters = graphParameters(keys);

    // Identifies the spot by the first case that fits. A nowcast point sends its spot ID, a user
    // spot with an ID sends its favourite ID, and any other spot with an ID sends that ID without
    // the virtual observation key. What is left has the ID 0, user spots included, and is located
    // by its coordinates.
    if (spot.type() == KRSpot::NowcastPoint) {
        parameters["spot_id"] = spot.spotID();
    } else if (spot.type() == KRSpot::UserDefinedSpot && spot.spotID() != 0) {
        parameters["fav_spot_id"] = spot.favSpotID();
    } else if (spot.spotID() != 0) {
        parameters["spot_id"] = spot.spotID();
        parameters.erase("show_virtual_obs");
    } else {
        // Narrowed to float to use numberText, so a coordinate keeps about seven significant
        // digits.
        parameters["lat"] = numberText(static_cast<float>(spot.coordinate().latitude));
        parameters["lon"] = numberText(static_cast<float>(spot.coordinate().longitude));
    }
    fnd::Log::info(fnd::format("spot type for graph request: %d", static_cast<int>(type)));
    return getUrlForService(kGraphService, "getGraph", parameters);
}

std::string KRAPIUrlBuilder::getGaugeUrl(const KRSpot& spot, std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        KR_REPORT_ASSERT("A gauge of %lu x %lu points cannot be drawn.", width, height);
        return {};
    }
    fnd::Value parameters = gaugeParameters(gaugeKeysForSpot(spot, width, height));
    return getUrlForService(kGraphService, "getGauge", parameters);
}

// Changes the caller's table: the cache key stays in it after the call, and a value that is not an
// object is replaced by an empty one, losing its contents.
std::string KRAPIUrlBuilder::getUrlForService(std::string_view service, std::string_view method,
                                              fnd::Value& parameters) {
    const auto api = KRAPI::sharedKRAPI();
    // Has to run before the address is composed, since the activity is read back from the settings
    // there.
    if (!api->settingsValueForKey("primaryActivity")) {
        api->saveSettingsValue(kDefaultActivity, "primaryActivity");
    }
    if (!parameters.is_object()) {
        parameters = fnd::Value::object();
    }
    // The current time makes the address differ from earlier ones, so a picture cached under an
    // older address is not shown again.
    parameters["cache_buster"] = fnd::Clock::now();
    const auto settings = KRAPI::userDefaults();
    std::string address =
        KRAPIRequest::addressForService(service, method, parameters, settings->stringForKey("tl_token"),
                                        settings->stringForKey("primaryActivity"));
    // The address is composed with the stored token, so the log gets the redacted form and the
    // caller the full one.
    fnd::Log::info(fnd::format("KRAPIUrlBuilder|getUrlForService:%@", fnd::Log::redact(address)));
    return address;
}
