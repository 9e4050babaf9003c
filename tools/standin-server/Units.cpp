/*
 * Picks the unit words for an answer and converts metric values into them. fromRequest() lets
 * through only words that the is...Word() checks accept, and the conversions then compare against
 * those same words. A new unit therefore needs a change in its check, its conversion and, for
 * wind, its label.
 */
#include "tools/standin-server/Units.h"

#include "tools/standin-server/Request.h"

namespace standin {

namespace {

constexpr double kMetresPerSecondPerMph = 0.44704;
constexpr double kKnotsPerMetrePerSecond = 1.9438444;
constexpr double kKilometresPerMile = 1.609344;
constexpr double kFeetPerMetre = 3.28084;

} // namespace

bool Units::isWindWord(std::string_view word) {
    return word == "kph" || word == "kts" || word == "mps" || word == "mph";
}

bool Units::isTemperatureWord(std::string_view word) {
    return word == "c" || word == "f";
}

bool Units::isDistanceWord(std::string_view word) {
    return word == "km" || word == "mi";
}

UnitWords Units::fromRequest(const Request& request, const UnitWords& fallback) {
    // Each quantity is decided on its own, so one unknown word leaves just that quantity at the
    // fallback. The comparison is exact: "KPH" is not known.
    UnitWords words = fallback;
    if (std::string wind = request.queryValue("units_wind"); isWindWord(wind)) {
        words.wind = wind;
    }
    if (std::string temperature = request.queryValue("units_temp"); isTemperatureWord(temperature)) {
        words.temperature = temperature;
    }
    if (std::string distance = request.queryValue("units_distance"); isDistanceWord(distance)) {
        words.distance = distance;
    }
    return words;
}

double Units::wind(double metresPerSecond, std::string_view word) {
    if (word == "kph") {
        return metresPerSecond * 3.6;
    }
    if (word == "kts") {
        return metresPerSecond * kKnotsPerMetrePerSecond;
    }
    if (word == "mps") {
        return metresPerSecond;
    }
    // Every word not handled above ends here, the empty one included.
    return milesPerHour(metresPerSecond);
}

double Units::temperature(double celsius, std::string_view word) {
    // Any word but "c" gives Fahrenheit: 20 degrees become 20 * 1.8 + 32 = 68.
    return word == "c" ? celsius : celsius * 1.8 + 32.0;
}

double Units::distance(double kilometres, std::string_view word) {
    return word == "km" ? kilometres : kilometres / kKilometresPerMile;
}

double Units::milesPerHour(double metresPerSecond) {
    // The constant is metres per second in one mph, hence the division: 10 m/s are about 22.4 mph.
    return metresPerSecond / kMetresPerSecondPerMph;
}

double Units::feet(double metres) {
    return metres * kFeetPerMetre;
}

std::string Units::windLabel(std::string_view word) {
    if (word == "kph") {
        return "km/h";
    }
    if (word == "mps") {
        return "m/s";
    }
    // "kts" and "mph" serve as their own labels. An empty word gets the label of the unit that
    // wind() gives for it.
    return std::string(word.empty() ? "mph" : word);
}

} // namespace standin
