#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

struct Request;

// The unit words the spot service answers in.
struct UnitWords {
    // "kph", "kts", "mps" or "mph".
    std::string wind = "mph";
    // "c" or "f".
    std::string temperature = "f";
    // "km" or "mi".
    std::string distance = "mi";

    bool operator==(const UnitWords&) const = default;
};

// Unit words and the conversions from the units the stand-in keeps.
class Units {
public:
    static bool isWindWord(std::string_view word);
    static bool isTemperatureWord(std::string_view word);
    static bool isDistanceWord(std::string_view word);

    // "units_wind", "units_temp" and "units_distance" of the request where they
    // are known words, the fallback's words otherwise.
    static UnitWords fromRequest(const Request& request, const UnitWords& fallback);

    static double wind(double metresPerSecond, std::string_view word);
    static double temperature(double celsius, std::string_view word);
    static double distance(double kilometres, std::string_view word);
    static double milesPerHour(double metresPerSecond);
    static double feet(double metres);
    // The short text of a wind word for people: "km/h", "kts", "m/s", "mph".
    static std::string windLabel(std::string_view word);
};

} // namespace standin
