#include <gtest/gtest.h>

#include <algorithm>

#include "platform/maps/LabelPlacement.h"

namespace label_placement_test {

using maps::LabelCandidate;
using maps::LabelPlacement;

// A map point `x`, `y` points from the world's corner at the zoom level.
maps::MapPoint at(int zoom, double x, double y) {
    const double perPoint = 1 / LabelPlacement::pointsPerMapPoint(zoom);
    return {x * perPoint, y * perPoint};
}

std::vector<std::uint32_t> shownIds(const LabelPlacement& placement, const std::vector<LabelCandidate>& all) {
    std::vector<std::uint32_t> ids;
    for (const auto& candidate : all) {
        if (placement.isShown(candidate.id)) {
            ids.push_back(candidate.id);
        }
    }
    return ids;
}

// Names come in rank order; a name whose box (grown by the spacing) meets
// one already shown stays off the map.
TEST(LabelPlacementTest, TheLargerPlaceWinsAndNoTwoNamesOverlap) {
    const int zoom = 10;
    const struct {
        const char* name;
        std::vector<LabelCandidate> ranked;
        double spacing;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"apart", {{1, at(zoom, 100, 100), 60, 14}, {2, at(zoom, 300, 100), 60, 14}}, 4, {1, 2}},
        {"overlapping: the first stays", {{7, at(zoom, 100, 100), 60, 14}, {3, at(zoom, 130, 105), 60, 14}}, 4, {7}},
        {"the same in the other order", {{3, at(zoom, 130, 105), 60, 14}, {7, at(zoom, 100, 100), 60, 14}}, 4, {3}},
        {"touching boxes do not overlap", {{1, at(zoom, 100, 100), 60, 14}, {2, at(zoom, 160, 100), 60, 14}}, 0, {1, 2}},
        {"but the spacing keeps them apart", {{1, at(zoom, 100, 100), 60, 14}, {2, at(zoom, 160, 100), 60, 14}}, 2, {1}},
        {"a loser does not block a later name",
         {{1, at(zoom, 100, 100), 60, 14}, {2, at(zoom, 150, 100), 60, 14}, {3, at(zoom, 200, 100), 60, 14}},
         4,
         {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelPlacement placement(c.ranked, zoom, c.spacing, c.spacing / 2);
        auto shown = shownIds(placement, c.ranked);
        auto expected = c.shown;
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(placement.shownCount(), expected.size());
    }
}

// A name across a tile edge is drawn by both tiles, and only by the tiles
// its box meets; a tile east of the last column is the first column.
TEST(LabelPlacementTest, TilesListTheNamesTheirAreaMeets) {
    const int zoom = 3;
    const double world = 256 * 8;
    const std::vector<LabelCandidate> ranked = {
        {1, at(zoom, 256 + 20, 100), 60, 14},   // across the edge of columns 0 and 1
        {2, at(zoom, 600, 300), 40, 14},        // inside column 2, row 1
        {3, at(zoom, world - 10, 500), 40, 14}, // across the east edge of the world
    };
    const LabelPlacement placement(ranked, zoom, 4, 2);
    const struct {
        long x;
        long y;
        std::vector<std::uint32_t> ids;
    } tiles[] = {
        {0, 0, {1}}, {1, 0, {1}}, {2, 0, {}}, {2, 1, {2}}, {7, 1, {3}}, {0, 1, {3}}, {8, 1, {3}}, {-1, 1, {3}},
    };
    for (const auto& tile : tiles) {
        SCOPED_TRACE(::testing::Message() << tile.x << "/" << tile.y);
        EXPECT_EQ(placement.inTile(tile.x, tile.y), tile.ids);
    }
}

} // namespace label_placement_test
