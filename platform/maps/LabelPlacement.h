#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/maps/MapPoint.h"

namespace maps {

// A name that wants a place on the map: centred on `anchor`, `width` by
// `height` points.
struct LabelCandidate {
    std::uint32_t id = 0;
    MapPoint anchor;
    double width = 0;
    double height = 0;
};

// Which names one zoom level of the base map shows. Candidates come in rank
// order and each is shown unless its box, grown by the spacing, meets the
// grown box of one shown before: the more important name wins and no two
// names overlap. The same for the whole world at once, so that tiles drawn
// apart agree on which names a name at their common edge shows.
//
// Built once, then read from any thread.
class LabelPlacement {
public:
    // Two shown names lie at least twice `spacingX` points apart across and
    // twice `spacingY` up and down.
    LabelPlacement(const std::vector<LabelCandidate>& ranked, int zoom, double spacingX, double spacingY);

    int zoom() const { return zoom_; }
    // The ids of the shown names whose box (without the spacing) meets the
    // tile of this zoom, in rank order. Tile columns wrap round the world.
    const std::vector<std::uint32_t>& inTile(long x, long y) const;
    std::size_t shownCount() const { return shown_.size(); }
    bool isShown(std::uint32_t id) const;

    // Points per map point at a zoom level: a tile is 256 points.
    static double pointsPerMapPoint(int zoom);

private:
    struct Box {
        double minX, minY, maxX, maxY;
        bool meets(const Box& other) const {
            return minX < other.maxX && other.minX < maxX && minY < other.maxY && other.minY < maxY;
        }
    };
    static std::uint64_t cellKey(long x, long y);
    bool collides(const Box& box, const std::unordered_map<std::uint64_t, std::vector<Box>>& taken) const;

    int zoom_;
    long tilesAcross_;
    // Sorted.
    std::vector<std::uint32_t> shown_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> tiles_;
};

} // namespace maps
