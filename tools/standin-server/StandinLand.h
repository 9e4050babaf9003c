#pragma once

#include <vector>

#include "tools/standin-server/Canvas.h"

namespace standin {

// The land of the Natural Earth shapefiles the application's base map draws
// (data/naturalearth, or VELMORA_MAP_DATA_DIR), for the stand-in's map
// pictures: rings in the unit Web-Mercator square (x east from 180 degrees
// west, y south from the north edge, both 0 to 1). Read once per detail;
// without the files there is no land and every picture is all sea.
//
// A view is a part of that square drawn on a canvas: `worldSize` points for
// the whole square, `originX`/`originY` the point of the square at the
// canvas's top-left corner.
//
// Thread-safe.
class StandinLand {
public:
    struct View {
        double originX = 0;
        double originY = 0;
        double worldSize = 256;
        double width = 256;
        double height = 256;
    };

    // Fills the land in `colour`.
    static void fill(Canvas& canvas, const View& view, const Rgba& colour);
    // Strokes the coasts `lineWidth` points wide.
    static void strokeCoasts(Canvas& canvas, const View& view, double lineWidth, const Rgba& colour);
    // Whether any land was read at all.
    static bool available();

    static double unitX(double longitude);
    static double unitY(double latitude);
    static double longitudeOf(double unitX);
    static double latitudeOf(double unitY);

private:
    struct Ring {
        double minX, minY, maxX, maxY;
        std::vector<CanvasPoint> points;
    };
    static const std::vector<Ring>& ringsFor(double worldSize);
    static std::vector<std::vector<CanvasPoint>> visibleRings(const View& view);
};

} // namespace standin
