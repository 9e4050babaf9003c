#pragma once

#include <string>
#include <vector>

// The words a user chooses each unit by, on the settings screen and on the
// first-run wizard's units page alike, localised, in the order of the index
// each choice is stored as ("units_distance", "units_wind_speed", ...).
class UnitChoices {
public:
    static std::vector<std::string> distance();
    static std::vector<std::string> windSpeed();
    static std::vector<std::string> temperature();
    static std::vector<std::string> pressure();
    static std::vector<std::string> waveHeight();
};
