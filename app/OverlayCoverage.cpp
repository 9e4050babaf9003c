/*
 * Finds the grid places where a map layer leaves no visible trace, by drawing the map with the
 * layer as it is and again with the layer's alpha at 0, then comparing pixels. coverageGrid
 * chooses the rows and columns, coverageDrawing makes the pictures and coverageSamePixel compares
 * them. The view's own alpha is put back straight after the second drawing.
 */
#include "app/OverlayCoverage.h"

#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/maps/MapView.h"
#include "platform/maps/OverlayView.h"

namespace host {

namespace {

// Half a step of eight bits: what rounding leaves between two drawings of
// the same pixels.
constexpr double kCoverageSamePixel = 1.5 / 255;

// From the first whole point to the last, `spacing` apart: a bare strip
// along an edge shows however narrow it is.
std::vector<double> coverageGrid(double length, double spacing) {
    // Length 100 with spacing 20 gives 0.5, 20.5, 40.5, 60.5, 80.5 and then 99.5. The loop stops
    // short of length - 0.5, so that place is not added twice. A length below 1 gives no places.
    std::vector<double> places;
    for (double place = 0.5; place < length - 0.5; place += spacing) {
        places.push_back(place);
    }
    if (length >= 1) {
        places.push_back(length - 0.5);
    }
    return places;
}

std::shared_ptr<gfx::Image> coverageDrawing(maps::MapView& map) {
    gfx::ImageContext canvas(map.bounds().size, 1);
    map.drawRect(canvas.context(), map.bounds());
    return canvas.makeImage();
}

bool coverageSamePixel(const gfx::Color& a, const gfx::Color& b) {
    // A channel that differs by 1/255 still counts as the same, one that differs by 2/255 does
    // not. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= kCoverageSamePixel &&
           std::abs(a.green() - b.green()) <= kCoverageSamePixel &&
           std::abs(a.blue() - b.blue()) <= kCoverageSamePixel;
}

} // namespace

std::vector<gfx::Point> OverlayCoverage::uncoveredPlaces(maps::MapView& map,
                                                         const std::shared_ptr<maps::Overlay>& overlay) {
    std::vector<gfx::Point> places;
    const gfx::Size size = map.bounds().size;
    const maps::MapRect visible = map.visibleMapRect();
    const gfx::Rect credit = map.attributionRect();
    const auto view = map.viewForOverlay(overlay);
    std::shared_ptr<gfx::Image> drawn;
    std::shared_ptr<gfx::Image> without;
    if (view) {
        const double alpha = view->alpha();
        drawn = coverageDrawing(map);
        view->setAlpha(0);
        without = coverageDrawing(map);
        view->setAlpha(alpha);
    }
    for (const double y : coverageGrid(size.height, kSpacing)) {
        const double mapY = visible.minY() + y / size.height * visible.size.height;
        if (mapY < 0 || mapY > maps::MapRect::kWorldWidth) {
            continue;
        }
        for (const double x : coverageGrid(size.width, kSpacing)) {
            const gfx::Point place{x, y};
            if (!credit.isNull() && credit.contains(place)) {
                continue;
            }
            const int pixelX = static_cast<int>(x);
            const int pixelY = static_cast<int>(y);
            // Without a view there are no pictures, so each place that passed the checks above is
            // reported. A layer already at alpha 0 ends the same way, since its two pictures
            // match.
            if (!drawn || !without ||
                coverageSamePixel(drawn->colorAtPixel(pixelX, pixelY),
                                  without->colorAtPixel(pixelX, pixelY))) {
                places.push_back(place);
            }
        }
    }
    return places;
}

} // namespace host
