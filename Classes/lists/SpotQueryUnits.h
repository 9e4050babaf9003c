#pragma once

#include <string>

class KRAPI;
class Tallomir;

// The unit words a spot screen sends with its synchronous-client calls,
// read from the user's unit settings by their decimal text: "kph", "kts",
// "mps" for wind speed "0", "1", "2" and "mph" for anything else; "c" for
// temperature "0", else "f"; "km" for distance "0", else "mi". Any thread:
// the settings store may be read from a worker.
struct SpotQueryUnits {
    std::string windUnit;
    std::string temperatureUnit;
    std::string distanceUnit;

    static SpotQueryUnits fromSettings(KRAPI& api);
    // Gives the words to the client for every later call.
    void applyTo(Tallomir& client) const;
};
