/*
 * Decides in one pass over the ranked candidates which labels a zoom level shows, using a grid of
 * 256-point cells so that a box is compared only with boxes from the cells it touches. Accepted
 * labels go into two grids: a temporary one of spaced boxes for the collision test and a lasting
 * one of ids per tile for inTile. The lookups only read what the constructor built.
 */
#include "platform/maps/LabelPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/maps/MapRect.h"

namespace maps {

namespace {

// The side of a collision cell and of a tile, in points.
constexpr double kCellPoints = 256;

} // namespace

double LabelPlacement::pointsPerMapPoint(int zoom) {
    // With a world 2^28 map points wide, zoom 0 gives 2^8 / 2^28 = 2^-20 points per map point, and
    // each further level doubles that.
    return kCellPoints * std::ldexp(1.0, zoom) / MapRect::kWorldWidth;
}

std::uint64_t LabelPlacement::cellKey(long x, long y) {
    // The cast to 32 bits keeps the sign extension of a negative y out of the upper half, where it
    // would overwrite x.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

LabelPlacement::LabelPlacement(const std::vector<LabelCandidate>& ranked, int zoom, double spacingX,
                               double spacingY)
    : zoom_(zoom), tilesAcross_(1L << zoom) {
    const double scale = pointsPerMapPoint(zoom);
    std::unordered_map<std::uint64_t, std::vector<Box>> taken;
    taken.reserve(ranked.size());
    tiles_.reserve(ranked.size());
    for (const LabelCandidate& candidate : ranked) {
        const double x = candidate.anchor.x * scale;
        const double y = candidate.anchor.y * scale;
        const Box box{x - candidate.width / 2, y - candidate.height / 2, x + candidate.width / 2,
                      y + candidate.height / 2};
        const Box spaced{box.minX - spacingX, box.minY - spacingY, box.maxX + spacingX, box.maxY + spacingY};
        if (collides(spaced, taken)) {
            continue;
        }
        shown_.push_back(candidate.id);
        for (long cy = static_cast<long>(std::floor(spaced.minY / kCellPoints));
             cy <= static_cast<long>(std::floor(spaced.maxY / kCellPoints)); ++cy) {
            for (long cx = static_cast<long>(std::floor(spaced.minX / kCellPoints));
                 cx <= static_cast<long>(std::floor(spaced.maxX / kCellPoints)); ++cx) {
                // The box is entered in every cell it touches, so a later candidate finds it
                // through whichever cell they share.
                taken[cellKey(cx, cy)].push_back(spaced);
            }
        }
        for (long ty = static_cast<long>(std::floor(box.minY / kCellPoints));
             ty <= static_cast<long>(std::floor(box.maxY / kCellPoints)); ++ty) {
            for (long tx = static_cast<long>(std::floor(box.minX / kCellPoints));
                 tx <= static_cast<long>(std::floor(box.maxX / kCellPoints)); ++tx) {
                // Taking the remainder twice brings negative columns into range: at zoom 2, with
                // four tiles across, -1 becomes (-1 + 4) % 4 = 3.
                const long column = ((tx % tilesAcross_) + tilesAcross_) % tilesAcross_;
                tiles_[cellKey(column, ty)].push_back(candidate.id);
            }
        }
    }
    // isShown searches by halving and needs the ids in order; the tile lists keep their rank
    // order.
    std::sort(shown_.begin(), shown_.end());
}

bool LabelPlacement::isShown(std::uint32_t id) const {
    return std::binary_search(shown_.begin(), shown_.end(), id);
}

bool LabelPlacement::collides(const Box& box, const std::unordered_map<std::uint64_t, std::vector<Box>>& taken) const {
    for (long cy = static_cast<long>(std::floor(box.minY / kCellPoints));
         cy <= static_cast<long>(std::floor(box.maxY / kCellPoints)); ++cy) {
        for (long cx = static_cast<long>(std::floor(box.minX / kCellPoints));
             cx <= static_cast<long>(std::floor(box.maxX / kCellPoints)); ++cx) {
            auto cell = taken.find(cellKey(cx, cy));
            if (cell == taken.end()) {
                continue;
            }
            for (const Box& other : cell->second) {
                // The test is strict, so boxes whose edges just touch do not collide.
                if (box.meets(other)) {
                    return true;
                }
            }
        }
    }
    return false;
}

const std::vector<std::uint32_t>& LabelPlacement::inTile(long x, long y) const {
    // Tiles without labels share this empty list, so a reference can be returned without adding an
    // entry to tiles_.
    static const std::vector<std::uint32_t> none;
    const long column = ((x % tilesAcross_) + tilesAcross_) % tilesAcross_;
    auto found = tiles_.find(cellKey(column, y));
    return found == tiles_.end() ? none : found->second;
}

} // namespace maps
