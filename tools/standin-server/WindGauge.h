#pragma once

#include <string>

#include "tools/standin-server/Canvas.h"

namespace standin {

// What a wind gauge shows and how, in the picture's pixels.
struct WindGaugeStyle {
    double radius = 40.0;
    double fontSize = 24.0;
    double majorTickWidth = 2.0;
    double majorTickLength = 7.0;
    double minorTickWidth = 1.0;
    double minorTickLength = 4.0;
    Rgba imageBackground = Rgba::fromBytes(0x2B, 0x2B, 0x2B);
    Rgba line{1, 1, 1, 1};
    // Pixels of this colour come out transparent.
    Rgba transparent = Rgba::fromBytes(0x2B, 0x2B, 0x2B);
    Rgba arrow{1, 1, 1, 1};

    // A status dot instead of a dial, for a station that does not report.
    bool dot = false;
    Rgba dotColour = Rgba::fromBytes(0xC0, 0xC0, 0xC0);
    int messageCode = 0;
};

struct WindGaugeReading {
    // As the client formatted it ("12.5"); empty for none.
    std::string speedText;
    // Degrees the wind comes from; below 0 for none.
    int direction = -1;
    std::string directionText;
};

// The wind gauge of a spot as the server draws it: a dial with tick marks and
// the compass points, an arrow on the rim where the wind comes from and the
// speed with its direction in the middle; or, for a station that does not
// report, a coloured dot with the reason.
class WindGauge {
public:
    static void paint(Canvas& canvas, const WindGaugeStyle& style, const WindGaugeReading& reading);
    // "Inactive", "Down", "Late" or "No data" for a spot status.
    static std::string statusText(int messageCode);
};

} // namespace standin
