/*
 * Turns a stored sample set into its upload form in place. prepare walks the entries once:
 * uploadedEntry returns an edited copy of each and, through its helpers, gathers speeds,
 * direction, time and place into one shared SampleUploadFigures. The summary is then built from
 * those figures, and both results replace what the set held. Run it once per set, since a second
 * run would multiply the already converted speeds again.
 */
#include "Classes/AnemometerSDK/SampleUploadBody.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "Classes/AnemometerSDK/SensorObservations.h"

namespace {

// Short-term figures the server has no use for.
bool isUploadDroppedKey(std::string_view key) {
    return key == "windSpeedXs" || key == "windSpeed3s" || key == "rpmXs" || key == "rpm3s";
}

// Running totals for one prepare call. The speeds in the list are already in miles per hour, while
// highest and lowest stay in metres per second until the summary is written.
struct SampleUploadFigures {
    std::vector<double> convertedSpeeds;
    double highest = 0.0;
    // Starts high so that the first real speed replaces it. With no speed at all it stays, and
    // windLull becomes 999 * 2.2369 = 2234.6631.
    double lowest = SampleUploadBody::kNoLowestSpeed;
    double trueDirection = 0.0;
    fnd::Value timeText = "";
    fnd::Value zoneText = "";
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double horizontalAccuracy = 0.0;
    double verticalAccuracy = 0.0;
    std::int64_t entries = 0;
};

fnd::Value uploadedAnemometer(const fnd::Value& anemometer, SampleUploadFigures& figures) {
    // The loop reads the original and edits only this copy, because erasing from the object being
    // iterated would invalidate the iterator.
    fnd::Value copy = anemometer;
    for (const auto& [key, value] : anemometer.items()) {
        if (key == "windSpeed") {
            const double speed = fnd::doubleValue(value);
            const double converted = speed * SampleUploadBody::kMilesPerHourPerMetrePerSecond;
            figures.convertedSpeeds.push_back(converted);
            if (speed > figures.highest) {
                figures.highest = speed;
            }
            if (speed < figures.lowest) {
                figures.lowest = speed;
            }
            copy[key] = converted;
        } else if (isUploadDroppedKey(key)) {
            copy.erase(key);
        } else if (key == "windDirectionDegreesTrue") {
            // Overwritten by each entry that has the key, so the summary gets the last direction,
            // not a mean. The time and zone texts work the same way.
            figures.trueDirection = fnd::doubleValue(value);
        } else if (key == "timestamp") {
            figures.timeText = value;
        } else if (key == "timezone") {
            figures.zoneText = value;
        }
    }
    return copy;
}

// Only reads: the location stays in the uploaded entry in metres. A key missing from a later entry
// leaves the earlier entry's figure standing, so the values can stem from different entries.
void readUploadLocation(const fnd::Value& location, SampleUploadFigures& figures) {
    for (const auto& [key, value] : location.items()) {
        if (key == "latitude") {
            figures.latitude = fnd::doubleValue(value);
        } else if (key == "longitude") {
            figures.longitude = fnd::doubleValue(value);
        } else if (key == "altitude") {
            figures.altitude = fnd::doubleValue(value);
        } else if (key == "horizontalAccuracy") {
            figures.horizontalAccuracy = fnd::doubleValue(value);
        } else if (key == "verticalAccuracy") {
            figures.verticalAccuracy = fnd::doubleValue(value);
        }
    }
}

fnd::Value uploadedEntry(const fnd::Value& entry, SampleUploadFigures& figures) {
    if (!entry.is_object()) {
        return entry;
    }
    fnd::Value copy = entry;
    for (const auto& [key, value] : entry.items()) {
        // The short-term keys are dropped at this level as well as inside the anemometer map. An
        // "anemometer" that is not a map matches no branch and is sent unchanged.
        if (isUploadDroppedKey(key)) {
            copy.erase(key);
        } else if (key == "anemometer" && value.is_object()) {
            copy[key] = uploadedAnemometer(value, figures);
        } else if (key == "deviceLocation" && value.is_object()) {
            readUploadLocation(value, figures);
        }
    }
    return copy;
}

} // namespace

void SampleUploadBody::prepare(SensorObservations& sampleSet, std::string_view mobileObsId,
                               std::string_view primaryActivity, std::int64_t calibrationVersion) {
    SampleUploadFigures figures;
    // Stays an empty array when the set has no observations or they are not an array; the set then
    // uploads with no entries and a samplePeriod of 0.
    fnd::Value entries = fnd::Value::array();
    if (const auto& observations = sampleSet.observations(); observations && observations->is_array()) {
        for (const auto& entry : *observations) {
            entries.push_back(uploadedEntry(entry, figures));
            ++figures.entries;
        }
    }
    sampleSet.setObservations(std::move(entries));

    // A set without a single speed has no mean to divide out: it reads as
    // calm rather than as a number JSON cannot carry.
    double mean = 0.0;
    if (!figures.convertedSpeeds.empty()) {
        double sum = 0.0;
        for (const double speed : figures.convertedSpeeds) {
            sum += speed;
        }
        // Speeds of 2 and 4 metres per second are listed as 4.4738 and 8.9476, which gives a mean
        // of 6.7107.
        mean = sum / static_cast<double>(figures.convertedSpeeds.size());
    }

    fnd::Value summary = fnd::Value::object();
    summary["primaryActivity"] = std::string(primaryActivity);
    summary["timestamp"] = figures.timeText;
    summary["timezone"] = figures.zoneText;
    summary["latitude"] = figures.latitude;
    summary["longitude"] = figures.longitude;
    summary["elevation"] = figures.altitude * kFeetPerMetre;
    summary["horizontalAccuracy"] = figures.horizontalAccuracy * kFeetPerMetre;
    summary["verticalAccuracy"] = figures.verticalAccuracy * kFeetPerMetre;
    summary["windLull"] = figures.lowest * kMilesPerHourPerMetrePerSecond;
    summary["windGust"] = figures.highest * kMilesPerHourPerMetrePerSecond;
    summary["windAvg"] = mean;
    // -1 marks a set without wind, where a direction has no meaning. It applies both when no speed
    // was found and when the speeds average exactly 0.
    summary["windDir"] = mean == 0.0 ? -1.0 : figures.trueDirection;
    // The number of entries, not a measured time span.
    summary["samplePeriod"] = figures.entries;
    summary["calibrationVersion"] = calibrationVersion;
    summary["mobile_obs_id"] = std::string(mobileObsId);
    sampleSet.setSummary(std::move(summary));
    sampleSet.setTimestamp(std::nullopt);
    sampleSet.setTimezone(std::nullopt);
}
