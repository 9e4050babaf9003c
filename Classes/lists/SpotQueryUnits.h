#pragma once

#include <string>

class KRAPI;
class Tallomir;

// The unit words a spot screen sends with its synchronous-client calls: the
// user's unit settings as UnitWords reads them. Any thread: the settings
// store may be read from a worker.
struct SpotQueryUnits {
    std::string windUnit;
    std::string temperatureUnit;
    std::string distanceUnit;

    static SpotQueryUnits fromSettings(KRAPI& api);
    // Gives the words to the client for every later call.
    void applyTo(Tallomir& client) const;
};
