/*
 * Turns wind speeds, directions and coordinates into display text, and speeds in the chosen unit
 * back into metres per second. The integer settings are read through one helper at each call, with
 * nothing kept in between, so a changed setting takes effect at the next call. A number and its
 * unit label therefore match only while the setting stays the same between their two calls.
 */
#include "Classes/AnemometerSDK/TLUtils.h"

#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>

#include "Classes/AnemometerSDK/AnemometerObservation.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/WindSpeed.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/NSNumber.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/WholeNumber.h"

namespace {

// These are the numbers the speed setting stores, so renumbering them would change the meaning of
// settings already saved.
enum WindMeterSpeedChoice : std::int64_t {
    kWindMeterMph = 0,
    kWindMeterKnots = 1,
    kWindMeterKph = 2,
    kWindMeterMps = 3,
    kWindMeterBeaufort = 4
};

std::int64_t windMeterUnitSetting(const char* key) {
    return KRAPI::userDefaults()->integerForKey(key);
}

bool unitsUseTrueNorth() {
    return windMeterUnitSetting(TLUtils::kDeclinationSettingKey) != 0;
}

bool unitsShowDegrees() {
    return windMeterUnitSetting(TLUtils::kDirectionSettingKey) != 0;
}

// Goes through ICU because the localized text is UTF-8 and may hold letters that a byte-wise
// conversion would miss.
std::string unitLabelUpperCase(const std::string& text) {
    std::string upper;
    icu::UnicodeString::fromUTF8(text).toUpper().toUTF8String(upper);
    return upper;
}

// Cuts toward zero: -0.5 gives 0 and -1.5 gives -1. NaN and infinity become 0, since casting them
// to an integer is undefined.
std::int64_t unitsWholePart(double number) {
    return std::isfinite(number) ? static_cast<std::int64_t>(number) : 0;
}

} // namespace

std::shared_ptr<TLUtils> TLUtils::init() {
    return std::make_shared<TLUtils>();
}

std::string TLUtils::windSpeedPerUnitSetting(double metresPerSecond) const {
    switch (windMeterUnitSetting(kSpeedSettingKey)) {
    case kWindMeterMph:
        return fnd::format("%.1f", WindSpeed::mph(metresPerSecond));
    case kWindMeterKnots:
        return fnd::format("%.1f", WindSpeed::knots(metresPerSecond));
    case kWindMeterKph:
        return fnd::format("%.1f", WindSpeed::kph(metresPerSecond));
    case kWindMeterMps:
        return fnd::format("%.1f", WindSpeed::mps(metresPerSecond));
    case kWindMeterBeaufort:
        return fnd::format("%d", WindSpeed::beaufort(metresPerSecond));
    default:
        return "---";
    }
}

// Rounds the text, which is already rounded to one decimal, so the result follows the number on
// display: 3.46 in the unit reads "3.5" and gives 4, where rounding it directly would give 3.
int TLUtils::wholeWindSpeedPerUnitSetting(double metresPerSecond) const {
    const double shown = fnd::doubleValue(fnd::Value(windSpeedPerUnitSetting(metresPerSecond)));
    return fnd::WholeNumber::towardZero(shown + 0.5).value_or(0);
}

std::string TLUtils::windUnitsLabel() const {
    switch (windMeterUnitSetting(kSpeedSettingKey)) {
    case kWindMeterKnots:
        return fnd::LocalizedStrings::localizedString("Knots");
    case kWindMeterKph:
        return fnd::LocalizedStrings::localizedString("Kilometers per hour");
    case kWindMeterMps:
        return fnd::LocalizedStrings::localizedString("Meters per second");
    case kWindMeterBeaufort:
        return fnd::LocalizedStrings::localizedString("Beaufort");
    // Miles per hour has no case of its own; setting 0 lands here along with unknown values.
    default:
        return fnd::LocalizedStrings::localizedString("Miles per hour");
    }
}

std::string TLUtils::windUnitsAbbLabel() const {
    switch (windMeterUnitSetting(kSpeedSettingKey)) {
    case kWindMeterKnots:
        return fnd::LocalizedStrings::localizedString("kts");
    case kWindMeterKph:
        return fnd::LocalizedStrings::localizedString("kph");
    case kWindMeterMps:
        return fnd::LocalizedStrings::localizedString("mps");
    case kWindMeterBeaufort:
        return unitLabelUpperCase(fnd::LocalizedStrings::localizedString("bft"));
    default:
        return fnd::LocalizedStrings::localizedString("mph");
    }
}

std::string TLUtils::windDirectionUnitsLabel() const {
    return fnd::LocalizedStrings::localizedString(unitsUseTrueNorth() ? "True North" : "Magnetic North");
}

std::string TLUtils::windDirectionUnitsAbbLabel() const {
    return fnd::LocalizedStrings::localizedString(unitsUseTrueNorth() ? "True" : "Mag");
}

std::string TLUtils::windDirectionPerUnitSetting(const AnemometerObservation& observation) const {
    // Read once, so that the degrees and the compass text below refer to the same north.
    const bool trueNorth = unitsUseTrueNorth();
    const double direction =
        (trueNorth ? observation.windDirectionDegreesTrue() : observation.windDirectionDegreesMagnetic())
            .value_or(0.0);
    // Comparing whole parts makes anything above -2 and up to -1 count as -1. A missing speed
    // counts as 0 and gives the dashes too.
    if (unitsWholePart(direction) == -1 || observation.windSpeed().value_or(0.0) == 0.0) {
        return "---";
    }
    if (unitsShowDegrees()) {
        return fnd::format("%.0f°", direction);
    }
    return (trueNorth ? observation.windDirectionStringTrue() : observation.windDirectionStringMagnetic())
        .value_or(std::string());
}

std::string TLUtils::windDirectionSummaryPerUnitSetting(const SensorObservationSummary& summary) const {
    const float reported = summary.report_direction().value_or(0.0f);
    // A reported direction is shown as it stands, whichever north is set. Only when its whole part
    // is negative, as with -1, does the observed direction for the chosen north replace it.
    const float direction =
        unitsWholePart(reported) >= 0
            ? reported
            : (unitsUseTrueNorth() ? summary.obs_direction_true() : summary.obs_direction_magnetic())
                  .value_or(0.0f);
    if (unitsShowDegrees()) {
        return fnd::format("%.0f°", direction);
    }
    return NSNumber::directionString(direction);
}

std::string TLUtils::latitudeLongitudeFormatted(double latitude, double longitude) const {
    // The letters carry the hemisphere, so the numbers are magnitudes:
    // "33.87S", never "-33.87S".
    const std::string north = fnd::LocalizedStrings::localizedString(latitude < 0 ? "S" : "N");
    // Zero counts as east, and the sign is tested before rounding, so -0.001 gives "0.00W".
    const std::string east = fnd::LocalizedStrings::localizedString(longitude < 0 ? "W" : "E");
    return fnd::format("%.2f%@, %.2f%@", std::fabs(latitude), north, std::fabs(longitude), east);
}

float TLUtils::convertWindUnitsToMPS(float value) const {
    switch (windMeterUnitSetting(kSpeedSettingKey)) {
    case kWindMeterMph:
        return static_cast<float>(value / WindSpeed::kMilesPerHourPerMetrePerSecond);
    case kWindMeterKnots:
        return static_cast<float>(value / WindSpeed::kKnotsPerMetrePerSecond);
    case kWindMeterKph:
        return static_cast<float>(value / WindSpeed::kKilometresPerHourPerMetrePerSecond);
    case kWindMeterMps:
        return value;
    // Beaufort is not proportional to speed, so no division can undo it as for the units above.
    default:
        return WindSpeed::metresPerSecondOfBeaufort(value);
    }
}
