/*
 * Holds one wind alert and converts it between the server's form and the values the app edits. An
 * alert starts either from the defaults in init or from a server row in initWithAlertData, which
 * reads field by field and turns miles per hour into metres per second, minutes into a frequency
 * code and index lists into flags. thresholdText, timeText, directionsText and daysText go the
 * opposite way and produce text for the server. Copying and comparing alerts both rest on the
 * single field list in settingsOf, so the two cannot drift apart.
 */
#include "Classes/server/KRAlert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRException.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"

namespace {

// 10 miles per hour: 10 * 0.44704.
constexpr float kNewAlertMinimumWind = 4.4704f;
// These codes are positions in kFrequencyMinutes, not minutes: 1 stands for 60 and 5 for 1440.
// Reordering that table would change what they mean.
constexpr std::uint64_t kHourly = 1;
constexpr std::uint64_t kDaily = 5;
constexpr const char* kWireTimePattern = "HH:mm:ss";

// Wire times have a fixed form, whatever the device's language and digits.
fnd::DateFormatter wireTimeFormatter(const char* pattern) {
    return fnd::DateFormatter(pattern, fnd::TimeZone::device(), fnd::Locale("en_US_POSIX"));
}

// Flags 0, 2 and 15 give "0,2,15"; with no flag set the text is empty.
std::string joinedIndexes(std::span<const bool> flags) {
    std::string text;
    for (std::size_t index = 0; index < flags.size(); ++index) {
        if (flags[index]) {
            if (!text.empty()) {
                text += ',';
            }
            text += std::to_string(index);
        }
    }
    return text;
}

// An index outside the flags is a broken precondition of the caller.
bool isFlagIndex(std::size_t index, std::size_t count) {
    if (index >= count) {
        KR_REPORT_ASSERT("");
        return false;
    }
    return true;
}

[[noreturn]] void throwNotAList(const char* field) {
    throw KRException("InvalidValue", fnd::format("The value of \"%@\" in KRAlert is not a list.", field));
}

} // namespace

std::shared_ptr<KRAlert> KRAlert::init() {
    auto alert = std::make_shared<KRAlert>();
    alert->minimumWind_ = kNewAlertMinimumWind;
    alert->maximumWind_ = 0;
    alert->unboundedMaximumWind_ = true;
    alert->averageTrigger_ = true;
    alert->active_ = false;
    alert->enabled_ = true;
    alert->forecastEnabled_ = false;
    // Empty text, not the none that initWithAlertData leaves for an alert without models.
    // hasSameSettingsAs tells the two apart.
    alert->models_ = std::string();
    alert->modelRange_ = false;
    alert->directions_.fill(true);
    alert->days_.fill(true);
    alert->frequency_ = kHourly;
    const auto formatter = wireTimeFormatter("HH:mm");
    alert->startTime_ = formatter.parse("6:00");
    alert->endTime_ = formatter.parse("18:00");
    return alert;
}

// A KRException thrown by one of the reads leaves this method, so the caller gets no half-read
// alert. Doubtful but readable values are reported and the alert is still returned.
std::shared_ptr<KRAlert> KRAlert::initWithAlertData(const KRDataRow& data) {
    auto alert = std::make_shared<KRAlert>();
    alert->alertID_ = alert->readUnsignedInteger(&data, "id", true, 0);
    alert->spotID_ = alert->readUnsignedInteger(&data, "spot_id", true, 0);
    alert->active_ = alert->readFlag(&data, "active", true, false);
    alert->enabled_ = alert->readFlag(&data, "enabled", true, false);
    alert->readModels(data);
    alert->modelRange_ = alert->readFlag(&data, "is_extended_fx", true, false);
    alert->readThresholds(data);
    alert->averageTrigger_ =
        fnd::TextCase::equalIgnoringCase(alert->readText(&data, "trigger", true).value_or(""), "Average");
    alert->readIndexes(data, "directions", alert->directions_);
    const std::int64_t minutes = alert->readInteger(&data, "frequency", true, 0);
    // A number of minutes that is not in the table, such as 90, has no code. It is reported and
    // read as daily, the least frequent choice. A missing field is read as 0 minutes and ends up
    // the same way.
    const auto code = frequencyCodeForMinutes(minutes);
    if (!code) {
        KR_REPORT_ASSERT("");
    }
    alert->frequency_ = code.value_or(kDaily);
    alert->readIndexes(data, "days", alert->days_);
    const auto wireTime = wireTimeFormatter(kWireTimePattern);
    alert->startTime_ = alert->readTime(data, "start_time", wireTime);
    alert->endTime_ = alert->readTime(data, "end_time", wireTime);
    // Equal thresholds are reported too, as the minimum must lie below the maximum. The values are
    // kept as they were read. An unbounded alert is left out because its maximum is stored as 0.
    if (!alert->unboundedMaximumWind_ && !(alert->minimumWind_ < alert->maximumWind_)) {
        KR_REPORT_ASSERT("");
    }
    // Testing the level first avoids building the text when it would not be logged.
    if (fnd::Log::minimumLevel() <= fnd::LogLevel::Info) {
        fnd::Log::info(fnd::format("alert %llu model ids: %@, extended range: %d",
                                   static_cast<unsigned long long>(alert->alertID_), alert->models_,
                                   alert->modelRange_ ? 1 : 0));
    }
    return alert;
}

// Joins the ids in the order received, so a list of 3 and 12 becomes "3,12". A missing or empty
// list leaves the models at none. One id without a text form fails the whole alert, and the models
// are set only after every id has been read.
void KRAlert::readModels(const KRDataRow& data) {
    const fnd::Value* ids = readData(&data, "model_ids", false);
    if (ids == nullptr) {
        return;
    }
    if (!ids->is_array()) {
        throwNotAList("model_ids");
    }
    std::string joined;
    for (const fnd::Value& id : *ids) {
        const auto text = fnd::textValue(id);
        if (!text) {
            throw KRException("InvalidValue", "A model id of KRAlert is not a number.");
        }
        if (!joined.empty()) {
            joined += ',';
        }
        joined += *text;
    }
    if (!joined.empty()) {
        models_ = std::move(joined);
    }
}

void KRAlert::readThresholds(const KRDataRow& data) {
    minimumWind_ = readFloat(&data, "min_threshold", true, 0) * kMetresPerSecondPerMilePerHour;
    const float maximum = readFloat(&data, "max_threshold", false, 0) * kMetresPerSecondPerMilePerHour;
    // Written as a negation so that NaN counts as unbounded along with 0, a negative number and a
    // missing field. A maximum of 25 miles per hour is stored as 25 * 0.44704 = 11.176.
    unboundedMaximumWind_ = !(maximum > 0);
    maximumWind_ = unboundedMaximumWind_ ? 0 : maximum;
}

void KRAlert::readIndexes(const KRDataRow& data, const char* field, std::span<bool> flags) {
    // Cleared before the field is looked up, so a missing list means no index is set rather than
    // leaving earlier flags in place.
    std::fill(flags.begin(), flags.end(), false);
    const fnd::Value* indexes = readData(&data, field, true);
    if (indexes == nullptr) {
        return;
    }
    if (!indexes->is_array()) {
        throwNotAList(field);
    }
    for (const fnd::Value& entry : *indexes) {
        // The fallback of -1 sends an entry without a whole number into the same rejection as an
        // index out of range. Such an entry is skipped and the others still count; a repeated
        // index just sets its flag again.
        const std::int64_t index = fnd::integerValue(entry, -1);
        if (index < 0 || static_cast<std::uint64_t>(index) >= flags.size()) {
            KR_REPORT_ASSERT("");
            continue;
        }
        flags[index] = true;
    }
}

std::optional<double> KRAlert::readTime(const KRDataRow& data, const char* field,
                                        const fnd::DateFormatter& wireTime) const {
    const auto text = readText(&data, field, true);
    return text ? wireTime.parse(*text) : std::nullopt;
}

void KRAlert::setDirection(std::size_t index, bool enabled) {
    if (isFlagIndex(index, kDirectionCount)) {
        directions_[index] = enabled;
    }
}

bool KRAlert::direction(std::size_t index) const {
    // The index check must stand on the left: its false result keeps the array from being read out
    // of range.
    return isFlagIndex(index, kDirectionCount) && directions_[index];
}

void KRAlert::setDay(std::size_t index, bool enabled) {
    if (isFlagIndex(index, kDayCount)) {
        days_[index] = enabled;
    }
}

bool KRAlert::day(std::size_t index) const {
    return isFlagIndex(index, kDayCount) && days_[index];
}

// For display, so unlike timeText it does not set the fixed wire locale.
std::string KRAlert::copyTimeAsString(double time) {
    fnd::DateFormatter formatter;
    formatter.setDateStyle(fnd::DateFormatter::Style::None);
    formatter.setTimeStyle(fnd::DateFormatter::Style::Short);
    return formatter.format(time);
}

void KRAlert::updateAlertWith(const KRAlert& other) {
    if (&other == this) {
        return;
    }
    // Assigns through a tuple of references, field by field. The alert and spot IDs are copied as
    // well, so this alert takes on the identity of the other. A new field has to be added to
    // settingsOf to be copied and compared.
    settingsOf(*this) = settingsOf(other);
}

bool KRAlert::hasSameSettingsAs(const KRAlert& other) const {
    // Compares exactly: thresholds without a tolerance, and times as full moments, so 6:00 on two
    // different days counts as a difference.
    return settingsOf(*this) == settingsOf(other);
}

// Looks for an exact match, with no rounding to the nearest entry: 120 gives code 2, while 90 or a
// negative number gives none.
std::optional<std::uint64_t> KRAlert::frequencyCodeForMinutes(std::int64_t minutes) {
    for (std::uint64_t code = 0; code < kFrequencyMinutes.size(); ++code) {
        if (minutes >= 0 && kFrequencyMinutes[code] == static_cast<std::uint64_t>(minutes)) {
            return code;
        }
    }
    return std::nullopt;
}

std::string KRAlert::thresholdText(float metresPerSecond) {
    // Rounds before formatting because "%.0f" in the printf manner takes exact halves to the even
    // number, giving 2 for 2.5 where this gives 3. A threshold of 5 metres per second is about
    // 11.18 miles per hour and becomes "11".
    const float milesPerHour = std::round(metresPerSecond / kMetresPerSecondPerMilePerHour);
    return fnd::format("%.0f", milesPerHour);
}

// Uses the pattern and locale that initWithAlertData reads with, so a time of day survives the
// trip to the server and back.
std::string KRAlert::timeText(double time) {
    return wireTimeFormatter(kWireTimePattern).format(time);
}

std::string KRAlert::directionsText() const {
    return joinedIndexes(directions_);
}

std::string KRAlert::daysText() const {
    return joinedIndexes(days_);
}

std::optional<std::string> KRAlert::reportDescription() const {
    return "KRAlert";
}
