#include "Classes/lists/SpotQueryUnits.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/Tallomir.h"

namespace {

// Absent or not a scalar reads as no text, which falls to the last word.
std::string spotQueryUnitSetting(KRAPI& api, const char* key) {
    const auto value = api.settingsValueForKey(key);
    return value ? fnd::textValue(*value).value_or("") : std::string();
}

} // namespace

SpotQueryUnits SpotQueryUnits::fromSettings(KRAPI& api) {
    const std::string wind = spotQueryUnitSetting(api, "units_wind_speed");
    SpotQueryUnits units;
    units.windUnit = wind == "0" ? "kph" : wind == "1" ? "kts" : wind == "2" ? "mps" : "mph";
    units.temperatureUnit = spotQueryUnitSetting(api, "units_temperature") == "0" ? "c" : "f";
    units.distanceUnit = spotQueryUnitSetting(api, "units_distance") == "0" ? "km" : "mi";
    return units;
}

void SpotQueryUnits::applyTo(Tallomir& client) const {
    client.setWindUnit(windUnit);
    client.setTempUnit(temperatureUnit);
    client.setDistUnit(distanceUnit);
}
