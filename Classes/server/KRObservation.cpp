/*
 * Builds one wind observation from a server row and carries it through a keyed archive. Building
 * throws KRException when the timestamp is too short or a field holds a list or dictionary, so
 * code that reads many rows must catch it for each one. Pressure and wave height are converted
 * while the row is read; the archive holds the converted values, and decoding must not convert
 * them again. Encoding and decoding both walk the list in forEachArchivedField(), which keeps
 * fields and keys paired.
 */
#include "Classes/server/KRObservation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/server/KRException.h"
#include "Classes/server/KRTimestampReader.h"
#include "Classes/server/ServerNumber.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// Both lengths count UTF-16 units from the start of the timestamp: the shorter part is what is
// displayed, the longer one is what is parsed together with its zone.
constexpr std::size_t kWallClockLength = 19;
constexpr std::size_t kZonedTimeLength = 22;
constexpr const char* kRangeFailureName = "OutOfRange";

// These keys are part of the stored format. After a rename, the field in existing archives is no
// longer found and decodes as none.
constexpr const char* kWindDescKey = "Archiv_KRObservation_WindDescString";
constexpr const char* kDirectionStringKey = "Archiv_KRObservation_DirectionString";
constexpr const char* kTimestampKey = "Archiv_KRObservation_Timestamp";
constexpr const char* kTimestampStringKey = "Archiv_KRObservation_TimestampString";
constexpr const char* kAverageKey = "Archiv_KRObservation_Average";
constexpr const char* kLullKey = "Archiv_KRObservation_Lull";
constexpr const char* kGustKey = "Archiv_KRObservation_Gust";
constexpr const char* kDirectionKey = "Archiv_KRObservation_Direction";
constexpr const char* kAirTemperatureKey = "Archiv_KRObservation_AirTemperature";
constexpr const char* kWaterTemperatureKey = "Archiv_KRObservation_WaterTemperature";
constexpr const char* kPressureKey = "Archiv_KRObservation_Pressure";
constexpr const char* kWaveHeightKey = "Archiv_KRObservation_WaveHeight";
constexpr const char* kWavePeriodKey = "Archiv_KRObservation_WavePeriod";

// The first `units` UTF-16 code units of a UTF-8 text (the server's texts are
// measured that way), or none when the text is shorter.
std::optional<std::string_view> utf16Prefix(std::string_view text, std::size_t units) {
    std::size_t counted = 0;
    std::size_t position = 0;
    while (counted < units && position < text.size()) {
        const auto lead = static_cast<unsigned char>(text[position]);
        // The lead byte gives the length of the UTF-8 sequence. A four-byte character lies outside
        // the basic plane and takes two UTF-16 units, while shorter ones take one.
        std::size_t bytes = 1;
        std::size_t width = 1;
        if (lead >= 0xF0) {
            bytes = 4;
            width = 2;
        } else if (lead >= 0xE0) {
            bytes = 3;
        } else if (lead >= 0xC0) {
            bytes = 2;
        }
        // Limited to the text's end, because a sequence cut off there would otherwise push the
        // position past it.
        position = std::min(text.size(), position + bytes);
        counted += width;
    }
    // Reaching the end early means the text is too short. The count may also overshoot: with one
    // unit wanted, a leading four-byte character counts as two and is returned whole, never split.
    if (counted < units) {
        return std::nullopt;
    }
    return text.substr(0, position);
}

// An absent field writes no key at all, which decodeIfPresent() reads back as none; an empty text
// is written and so stays distinct from a missing one.
void encodeIfPresent(fnd::KeyedArchiver& coder, const std::optional<std::string>& text, const char* key) {
    if (text) {
        coder.encodeText(*text, key);
    }
}

void encodeIfPresent(fnd::KeyedArchiver& coder, const std::optional<double>& number, const char* key) {
    if (number) {
        coder.encodeDouble(*number, key);
    }
}

void decodeIfPresent(const fnd::KeyedUnarchiver& coder, std::optional<std::string>& text, const char* key) {
    text = coder.containsValueForKey(key) ? std::optional(coder.decodeText(key)) : std::nullopt;
}

// A reading that is not a finite number is archived as null (JSON has no
// other form for it); that, like anything else out of a reading's range
// (an archive written before the range was checked), is no reading rather
// than 0.
void decodeIfPresent(const fnd::KeyedUnarchiver& coder, std::optional<double>& number, const char* key) {
    // Cleared first, so that the early return leaves none rather than whatever the field held
    // before.
    number.reset();
    if (!coder.containsValueForKey(key) || coder.decodeValue(key).is_null()) {
        return;
    }
    number = ServerNumber::reading(coder.decodeDouble(key));
}

// Zero counts as no reading here, as do negative values; this is used for pressure, wave height
// and wave period, not for wind or temperatures.
std::optional<double> positive(std::optional<double> number) {
    return number && *number > 0 ? number : std::nullopt;
}

} // namespace

std::shared_ptr<KRObservation>
KRObservation::initWithObservationData(const KRDataRow& data, std::optional<std::string_view>,
                                       std::optional<std::string_view>,
                                       const fnd::DateFormatter* timestampInputFormatter) {
    auto observation = std::make_shared<KRObservation>();
    // A row without a timestamp is still accepted: both time fields stay empty and the readings
    // below are read as usual.
    if (const auto timestamp = observation->readText(&data, "timestamp", false)) {
        const auto wallClock = utf16Prefix(*timestamp, kWallClockLength);
        if (!wallClock) {
            throw KRException(kRangeFailureName, "The \"timestamp\" \"" + *timestamp + "\" is shorter than " +
                                                     std::to_string(kWallClockLength) + " characters.");
        }
        // The request made its parser in the device's locale, which also
        // names the months; asking the platform for it on every row would
        // cost more than the row.
        const fnd::Locale locale =
            timestampInputFormatter != nullptr ? timestampInputFormatter->locale() : fnd::Locale::current();
        observation->timestampString_ = KRTimestampReader::displayText(*wallClock, locale);
        const auto zonedTime = utf16Prefix(*timestamp, kZonedTimeLength);
        // The two time fields can differ in presence. A timestamp of 19 to 21 units, or a call
        // without a formatter, gives the display text but no parsed time.
        if (zonedTime && timestampInputFormatter != nullptr) {
            observation->timestamp_ = KRTimestampReader::zonedTime(
                KRTimestampReader::zonedPart(*timestamp, zonedTime->size()), *timestampInputFormatter);
        }
    }
    // None of the readings is required, so a sensor that sends nothing leaves its field empty
    // without a report, and a real 0 stays distinct from no reading.
    observation->average_ = observation->readNumber(&data, "avg", false);
    observation->lull_ = observation->readNumber(&data, "lull", false);
    observation->gust_ = observation->readNumber(&data, "gust", false);
    observation->direction_ = observation->readNumber(&data, "dir", false);
    observation->airTemperature_ = observation->readNumber(&data, "atemp", false);
    observation->waterTemperature_ = observation->readNumber(&data, "wtemp", false);
    observation->windDescString_ = observation->readText(&data, "wind_desc", false);

    auto directionText = observation->readText(&data, "dir_text", false);
    // A lone dash is treated as no direction. An absent text also differs from "-", so it is moved
    // across and leaves the field empty.
    if (directionText != "-") {
        observation->directionString_ = std::move(directionText);
    }
    // Sent in millibars and kept in pascals: 1013 becomes 101300. The product is computed in
    // single precision.
    if (const auto millibars = positive(observation->readNumber(&data, "pres", false))) {
        observation->pressure_ = static_cast<float>(*millibars) * 100.0f;
    }
    // Sent in feet and kept in metres: 10 becomes 3.048, rounded to single precision.
    if (const auto feet = positive(observation->readNumber(&data, "wave_height", false))) {
        observation->waveHeight_ = static_cast<float>(*feet * 0.3048);
    }
    observation->wavePeriod_ = positive(observation->readNumber(&data, "wave_period", false));
    return observation;
}

// Tests presence, not value, so an average of 0 is enough, and so is a timestamp alone. Pressure
// and the wave fields are left out: an observation holding only those counts as having no valid
// data.
bool KRObservation::containsValidData() const {
    return timestamp_ || timestampString_ || average_ || lull_ || gust_ || direction_ || directionString_ ||
           airTemperature_ || waterTemperature_ || windDescString_;
}

float KRObservation::calculateSpeedPercentageWith(float value) const {
    // Despite the name, the result is a fraction from 0 to 1 with 20 as full scale: 5 gives 0.25,
    // 30 gives 1 and -3 gives 0. Only the argument matters, not the observation's own speeds.
    return std::clamp(value / 20.0f, 0.0f, 1.0f);
}

std::optional<std::string> KRObservation::reportDescription() const {
    return "KRObservation";
}

// `Self` is const when encoding and mutable when decoding, so one list serves both. A new field
// must be added here to be archived, and its type must match one of the overloads of
// encodeIfPresent() and decodeIfPresent().
template <typename Self, typename Visit> void KRObservation::forEachArchivedField(Self& self, Visit&& visit) {
    visit(self.windDescString_, kWindDescKey);
    visit(self.directionString_, kDirectionStringKey);
    visit(self.timestamp_, kTimestampKey);
    visit(self.timestampString_, kTimestampStringKey);
    visit(self.average_, kAverageKey);
    visit(self.lull_, kLullKey);
    visit(self.gust_, kGustKey);
    visit(self.direction_, kDirectionKey);
    visit(self.airTemperature_, kAirTemperatureKey);
    visit(self.waterTemperature_, kWaterTemperatureKey);
    visit(self.pressure_, kPressureKey);
    visit(self.waveHeight_, kWaveHeightKey);
    visit(self.wavePeriod_, kWavePeriodKey);
}

void KRObservation::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    forEachArchivedField(*this,
                         [&](const auto& field, const char* key) { encodeIfPresent(coder, field, key); });
}

std::shared_ptr<KRObservation> KRObservation::initWithCoder(fnd::KeyedUnarchiver& coder) {
    // Every listed field is optional in the archive, so one that holds none of the keys yields an
    // empty observation, not null; containsValidData() then returns false.
    auto observation = std::make_shared<KRObservation>();
    forEachArchivedField(*observation,
                         [&](auto& field, const char* key) { decodeIfPresent(coder, field, key); });
    return observation;
}
