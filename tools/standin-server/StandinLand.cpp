/*
 * Loads land outlines into rings on the unit square and places them on a canvas for a given view.
 * Loading happens once per level of detail; each drawing call then picks the rings its view
 * touches, scales them to canvas points and fills or strokes them. The loaded rings are shared by
 * all callers and stay unchanged afterwards, so threads can read them without a lock.
 */
#include "tools/standin-server/StandinLand.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/geodata/NaturalEarth.h"

namespace standin {

double StandinLand::unitX(double longitude) {
    return (longitude + 180.0) / 360.0;
}

double StandinLand::unitY(double latitude) {
    // The limit is the latitude where the square map ends, so the result stays within 0 to 1, with
    // the equator at 0.5, and the poles cannot make it infinite.
    const double clamped = std::clamp(latitude, -85.05112877980659, 85.05112877980659);
    const double phi = clamped * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
}

double StandinLand::longitudeOf(double x) {
    return x * 360.0 - 180.0;
}

double StandinLand::latitudeOf(double y) {
    return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))) * 180.0 / std::numbers::pi;
}

const std::vector<StandinLand::Ring>& StandinLand::ringsFor(double worldSize) {
    struct Detail {
        std::once_flag once;
        std::vector<Ring> rings;
    };
    // Never destroyed: server workers may draw while the process exits.
    static auto* details = new Detail[2];
    const int index = worldSize <= 1024 ? 0 : 1;
    Detail& detail = details[index];
    // The first caller for a detail loads it while others asking for the same one wait; the other
    // detail has its own flag and is not touched. An empty result is kept as well, so files added
    // later are not seen until the process restarts.
    std::call_once(detail.once, [&] {
        const auto parts =
            geodata::NaturalEarth::readParts(geodata::NaturalEarth::shapefile(index == 0 ? "110m" : "50m", "land"), 3);
        for (const geodata::GeoPart& part : parts) {
            // The bounds start inside out, with minima at 1 and maxima at 0, so the first point
            // sets them. This relies on the points lying in the unit square.
            Ring ring{1, 1, 0, 0, {}};
            ring.points.reserve(part.size());
            for (const geodata::LonLat& lonLat : part) {
                const CanvasPoint point{unitX(lonLat.longitude), unitY(lonLat.latitude)};
                ring.minX = std::min(ring.minX, point.x);
                ring.maxX = std::max(ring.maxX, point.x);
                ring.minY = std::min(ring.minY, point.y);
                ring.maxY = std::max(ring.maxY, point.y);
                ring.points.push_back(point);
            }
            detail.rings.push_back(std::move(ring));
        }
    });
    return detail.rings;
}

bool StandinLand::available() {
    // A world size of 256 selects the coarse detail, so only that one is loaded and checked.
    return !ringsFor(256).empty();
}

// Each ring in canvas points, once for every copy of the world (east or
// west) that the view shows.
std::vector<std::vector<CanvasPoint>> StandinLand::visibleRings(const View& view) {
    std::vector<std::vector<CanvasPoint>> out;
    const double left = view.originX / view.worldSize;
    const double right = (view.originX + view.width) / view.worldSize;
    const double top = view.originY / view.worldSize;
    const double bottom = (view.originY + view.height) / view.worldSize;
    // Each shift is one whole copy of the world. A view 256 wide with originX -64 and worldSize
    // 256 spans -0.25 to 0.75, so shifts -1 and 0 are drawn.
    for (double shift = std::floor(left); shift <= std::floor(right); shift += 1.0) {
        for (const Ring& ring : ringsFor(view.worldSize)) {
            if (ring.maxX + shift < left || ring.minX + shift > right || ring.maxY < top ||
                ring.minY > bottom) {
                continue;
            }
            std::vector<CanvasPoint> points;
            points.reserve(ring.points.size());
            for (const CanvasPoint& point : ring.points) {
                points.push_back({(point.x + shift) * view.worldSize - view.originX,
                                  point.y * view.worldSize - view.originY});
            }
            out.push_back(std::move(points));
        }
    }
    return out;
}

void StandinLand::fill(Canvas& canvas, const View& view, const Rgba& colour) {
    for (const auto& ring : visibleRings(view)) {
        canvas.fillPolygon(ring, colour);
    }
}

void StandinLand::strokeCoasts(Canvas& canvas, const View& view, double lineWidth, const Rgba& colour) {
    for (auto ring : visibleRings(view)) {
        // The first point is repeated so that the stroke also covers the edge from the last point
        // back to the start. The loop takes each ring by value because it is changed here.
        ring.push_back(ring.front());
        canvas.strokePolyline(ring, lineWidth, colour);
    }
}

} // namespace standin
