/*
 * Carries the three unit words from the settings store to a client; applyTo has to run before the
 * calls whose values should come in those units.
 */
#include "Classes/lists/SpotQueryUnits.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/UnitWords.h"

SpotQueryUnits SpotQueryUnits::fromSettings(KRAPI& api) {
    UnitWords words = UnitWords::fromSettings(*api.userDefaults());
    return {std::move(words.windSpeed), std::move(words.temperature), std::move(words.distance)};
}

void SpotQueryUnits::applyTo(Tallomir& client) const {
    client.setWindUnit(windUnit);
    client.setTempUnit(temperatureUnit);
    client.setDistUnit(distanceUnit);
}
