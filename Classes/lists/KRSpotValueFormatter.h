#pragma once

#include <string>

class KRAPI;
class KRSpot;

// The display lines of a spot's latest reading, as the spot rows and the
// station page show them. Values arrive in the user's units for wind and
// temperature, pressure in pascal and wave height in metres; the unit
// settings are read through the facade passed in. A value the reading lacks
// leaves its part out. Any thread.
class KRSpotValueFormatter {
public:
    // "<wind text> (<direction>°)  <air temperature>". The temperature is
    // left out (the two blanks stay) when `detailedView` is set or the
    // reading has none. A spot without a reading gives the empty text; a
    // reading without a wind text or a direction (or with one beyond any
    // whole number) leaves that part out rather than print a placeholder.
    static std::string valueStringForSpot(const KRSpot& spot, KRAPI& dataManager, bool detailedView);
    // "Air: 12°C  Water: 10°C  Pressure: 1013MB  Waves: 1.2m@8s".
    static std::string additionalValueStringForSpot(const KRSpot& spot, KRAPI& dataManager);
    // The same with "Pres" as the pressure label.
    static std::string additionalValueAbbStringForSpot(const KRSpot& spot, KRAPI& dataManager);

private:
    static std::string additionalValues(const KRSpot& spot, KRAPI& dataManager, const char* pressureLabel);
};
