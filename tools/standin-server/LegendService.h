#pragma once

#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// The map legend's colour scales, "map/getLegend": a PNG of "width" by
// "height" pixels (each 1 to kLargestSide) holding the colour bar of
// "legend" ("wind", "air-temp", "pressure", "radar-reflect" or "sst") with
// its values below in "color_font" (hexadecimal, white when absent) at
// "font_size" pixels (6 to 64, 16 when absent) on "color_bg" ("transparent"
// or hexadecimal). The wind scale counts in "units_wind" ("kph", "kts",
// "mps", "mph"; "mph" when absent). Anything else is HTTP 400 with the
// status envelope (invalid parameter).
class LegendService : public Service {
public:
    static constexpr int kLargestSide = 4096;

    void registerRoutes(Server& server) override;
    Reply getLegend(const Request& request);

    // The legend names the service draws.
    static std::vector<std::string> legendNames();
};

} // namespace standin
