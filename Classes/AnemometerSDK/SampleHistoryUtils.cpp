/*
 * Builds the texts for sharing a stored wind report. getStringToShare reads three settings (kind
 * of north, form of the direction, speed unit), picks reported or observed values from the summary
 * and formats them into one line. The helpers before it change letter case, cut a float to a whole
 * number and convert a speed. Nothing is kept between calls, so a changed setting shows in the
 * next text.
 */
#include "Classes/AnemometerSDK/SampleHistoryUtils.h"

#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/AnemometerSDK/WindSpeed.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/NSNumber.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

// Indexed by the speed setting, and each word is the key for its localized text. The order has to
// match the cases in shareSpeedInUnit, or a figure would carry another unit's word.
constexpr std::array<const char*, 5> kShareUnitWords{"mph", "kts", "kph", "mps", "bft"};
constexpr std::int64_t kShareBeaufortSetting = 4;

std::string shareTextCase(const std::string& text, bool upper) {
    auto unicode = icu::UnicodeString::fromUTF8(text);
    std::string result;
    (upper ? unicode.toUpper() : unicode.toLower()).toUTF8String(result);
    return result;
}

// Cuts toward zero, so 359.9 gives 359 and -0.5 gives 0. NaN and infinity give 0, as casting them
// to an integer is undefined.
std::int64_t shareWholePart(float number) {
    return std::isfinite(number) ? static_cast<std::int64_t>(number) : 0;
}

float shareSpeedInUnit(std::int64_t setting, float metresPerSecond) {
    switch (setting) {
    case 1:
        return WindSpeed::knots(metresPerSecond);
    case 2:
        return WindSpeed::kph(metresPerSecond);
    case 3:
        return WindSpeed::mps(metresPerSecond);
    default:
        return WindSpeed::mph(metresPerSecond);
    }
}

} // namespace

std::shared_ptr<SampleHistoryUtils> SampleHistoryUtils::init() {
    return std::make_shared<SampleHistoryUtils>();
}

std::string SampleHistoryUtils::getPlaceholderStringByPrimaryActivity() const {
    return fnd::LocalizedStrings::localizedString("Add a description of current conditions for others");
}

std::string SampleHistoryUtils::getStringToShare(const SensorObservationSummary& summary) const {
    const auto settings = KRAPI::userDefaults();
    const bool trueNorth = settings->integerForKey(TLUtils::kDeclinationSettingKey) != 0;
    const bool degrees = settings->integerForKey(TLUtils::kDirectionSettingKey) != 0;
    std::int64_t speedSetting = settings->integerForKey(TLUtils::kSpeedSettingKey);
    // Has to come before the setting is used as an index into kShareUnitWords.
    if (speedSetting < 0 || speedSetting >= static_cast<std::int64_t>(kShareUnitWords.size())) {
        speedSetting = 0;
    }

    // A reported direction of -1 gives way to the observed one, while -0.5 cuts to 0 and is kept.
    // An unset one reads as 0 and is kept too.
    const float reported = summary.report_direction().value_or(0.0f);
    const float direction =
        shareWholePart(reported) >= 0
            ? reported
            : (trueNorth ? summary.obs_direction_true() : summary.obs_direction_magnetic()).value_or(0.0f);
    const std::string directionText =
        degrees ? fnd::format("%ld°", shareWholePart(direction)) : NSNumber::directionString(direction);

    const std::string unit =
        shareTextCase(shareTextCase(fnd::LocalizedStrings::localizedString(
                                        kShareUnitWords[static_cast<std::size_t>(speedSetting)]),
                                    true),
                      false);
    const float latitude = summary.latitude().value_or(0.0f);
    const float longitude = summary.longitude().value_or(0.0f);

    // Beaufort returns early because shareSpeedInUnit has no case for it: a 4 would be converted
    // to miles per hour there.
    if (speedSetting == kShareBeaufortSetting) {
        return fnd::format("%d-%d %@ %@ %.3f, %.3f", WindSpeed::beaufort(summary.report_avg().value_or(0.0f)),
                           WindSpeed::beaufort(summary.report_gust().value_or(0.0f)), unit, directionText,
                           latitude, longitude);
    }
    // The average alone decides the source of both figures, so a reported average is never paired
    // with an observed gust.
    const bool reportWind = shareWholePart(summary.report_avg().value_or(0.0f)) >= 0;
    const float average = (reportWind ? summary.report_avg() : summary.obs_avg()).value_or(0.0f);
    const float gust = (reportWind ? summary.report_gust() : summary.obs_gust()).value_or(0.0f);
    return fnd::format("%.1f - %.1f %@ %@ %.3f, %.3f", shareSpeedInUnit(speedSetting, average),
                       shareSpeedInUnit(speedSetting, gust), unit, directionText, latitude, longitude);
}
