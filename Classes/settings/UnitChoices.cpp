/*
 * Builds each list anew on every call; distance and wind speed pass through fnd::localizedList,
 * the others are returned as written.
 */
#include "Classes/settings/UnitChoices.h"

#include "platform/foundation/LocalizedList.h"

std::vector<std::string> UnitChoices::distance() {
    // Position is the stored index, 0 for kilometers and 1 for miles, so reordering would change
    // what saved choices mean.
    return fnd::localizedList({"Kilometers - km", "Miles - mi"});
}

std::vector<std::string> UnitChoices::windSpeed() {
    return fnd::localizedList(
        {"Kilometers/Hours - km/h", "Knots - kts", "Meter/Second - m/s", "Miles/Hour - mph"});
}

// The symbols read alike in every language: these are not localised.
std::vector<std::string> UnitChoices::temperature() {
    return {"\u00b0Celsius - \u00b0C", "\u00b0Fahrenheit - \u00b0F"};
}

std::vector<std::string> UnitChoices::pressure() {
    return {"Millibar - MB", "Inches of Mercury - \"Hg"};
}

std::vector<std::string> UnitChoices::waveHeight() {
    return {"Meter - m", "Feet - ft"};
}
