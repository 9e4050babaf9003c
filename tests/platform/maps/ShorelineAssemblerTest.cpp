/*
 * Feeds hand-made bins, each with four corner levels and a set of coast pieces, to
 * ShorelineAssembler::areas and checks the rings that come back for one level. The rings are not
 * compared point by point: the tests count them, ask by crossing count whether chosen points lie
 * inside, and take the sign of the area for the winding. This leaves the assembler free to start a
 * ring at whichever point it likes.
 */
#include <gtest/gtest.h>

#include "platform/maps/ShorelineAssembler.h"

namespace shoreline_assembler_test {

using maps::BinPoint;
using maps::BinSide;
using maps::GshhgBin;
using maps::GshhgSegment;
using maps::ShorelineAssembler;

// The largest coordinate in a bin: x is kMax on the east edge and y is kMax on the north edge,
// while 0 marks west and south.
constexpr std::uint16_t kMax = maps::kBinPointMax;

using Ring = std::vector<BinPoint>;

// Crossing count: whether `p` lies inside `ring` (closed, first point not
// repeated).
bool inside(const Ring& ring, BinPoint p) {
    // Flips for each edge that a ray from p towards larger x crosses. For the square from 20000 to
    // 30000, the point (25000, 25000) crosses only the edge at x 30000 and ends true; (35000,
    // 25000) crosses none and stays false.
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
        // The first test passes only edges with one end above p and the other not, so yj - yi is
        // never zero in the division, and a corner at the height of p is not counted twice where
        // the ring passes through it.
        if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) {
            in = !in;
        }
    }
    return in;
}

bool insideAny(const std::vector<Ring>& rings, BinPoint p) {
    for (const Ring& ring : rings) {
        if (inside(ring, p)) {
            return true;
        }
    }
    return false;
}

// Twice the area, positive for a counterclockwise ring (y pointing north).
double signedArea(const Ring& ring) {
    double sum = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        // The cast comes before the product because 65000 * 65000 is more than a 32-bit int holds.
        // The square (20000, 20000), (30000, 20000), (30000, 30000), (20000, 30000) sums to
        // 200000000, twice its area and positive.
        sum += static_cast<double>(ring[j].x) * ring[i].y - static_cast<double>(ring[i].x) * ring[j].y;
    }
    return sum;
}

GshhgSegment piece(int level, BinSide first, BinSide last, std::vector<BinPoint> points) {
    return GshhgSegment{level, first, last, std::move(points)};
}

struct Probe {
    BinPoint point;
    bool inside;
};

// One bin and what is expected of it at one level. In corners, the first two entries lie on the
// south edge, the third is north-east and the fourth north-west, as the cape and lake cases below
// show.
struct Case {
    const char* name;
    std::array<int, 4> corners;
    std::vector<GshhgSegment> pieces;
    int level;
    size_t rings;
    std::vector<Probe> probes;
};

// Land on the left of every piece; areas close along the bin's edges.
TEST(ShorelineAssemblerTest, PiecesCloseIntoTheAreasTheyBound) {
    // Where no piece has the level asked for, the corners alone decide: corners of 2 give one ring
    // covering the bin at level 2, corners of 1 give none at level 3. In the case that joins two
    // coasts, the first ends on the north edge at x 40000 and the second starts there at 20000, so
    // a single ring has to run through both.
    const std::vector<Case> cases = {
        {"land everywhere", {1, 1, 1, 1}, {}, 1, 1, {{{100, 100}, true}, {{65000, 65000}, true}}},
        {"open sea", {0, 0, 0, 0}, {}, 1, 0, {{{30000, 30000}, false}}},
        {"a lake covering the bin", {2, 2, 2, 2}, {}, 2, 1, {{{30000, 30000}, true}}},
        {"a cape in the north-east corner",
         {0, 0, 1, 0},
         {piece(1, BinSide::North, BinSide::East, {{40000, kMax}, {45000, 40000}, {kMax, 30000}})},
         1,
         1,
         {{{60000, 60000}, true}, {{10000, 10000}, false}, {{44000, 20000}, false}, {{50000, 45000}, true}}},
        {"the south half, coast running west",
         {1, 1, 0, 0},
         {piece(1, BinSide::East, BinSide::West, {{kMax, 30000}, {30000, 35000}, {0, 30000}})},
         1,
         1,
         {{{30000, 10000}, true}, {{30000, 50000}, false}, {{100, 100}, true}, {{65000, 65000}, false}}},
        {"two capes on the south edge stay apart",
         {0, 0, 0, 0},
         {piece(1, BinSide::South, BinSide::South, {{20000, 0}, {15000, 20000}, {10000, 0}}),
          piece(1, BinSide::South, BinSide::South, {{50000, 0}, {45000, 20000}, {40000, 0}})},
         1,
         2,
         {{{15000, 5000}, true}, {{45000, 5000}, true}, {{30000, 5000}, false}}},
        {"one coast leaving and coming back joins into one area",
         {1, 1, 0, 0},
         {piece(1, BinSide::East, BinSide::North, {{kMax, 30000}, {40000, 30000}, {40000, kMax}}),
          piece(1, BinSide::North, BinSide::West, {{20000, kMax}, {20000, 30000}, {0, 30000}})},
         1,
         1,
         {{{30000, 50000}, true}, {{30000, 10000}, true}, {{10000, 50000}, false}, {{50000, 50000}, false}}},
        {"a lake reaching in from the west, land on the piece's left",
         {1, 1, 1, 2},
         {piece(2, BinSide::North, BinSide::West, {{20000, kMax}, {20000, 40000}, {0, 40000}})},
         2,
         1,
         {{{10000, 50000}, true}, {{30000, 50000}, false}, {{10000, 30000}, false}}},
        {"an island closed inside the bin",
         {0, 0, 0, 0},
         {piece(1, BinSide::None, BinSide::None, {{20000, 20000}, {30000, 20000}, {30000, 30000}, {20000, 30000}})},
         1,
         1,
         {{{25000, 25000}, true}, {{35000, 25000}, false}}},
        {"pieces of other levels are not this level's",
         {1, 1, 1, 1},
         {piece(2, BinSide::None, BinSide::None, {{20000, 20000}, {20000, 30000}, {30000, 30000}, {30000, 20000}})},
         3,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GshhgBin bin;
        bin.cornerLevels = c.corners;
        bin.segments = c.pieces;
        const auto rings = ShorelineAssembler::areas(bin, c.level);
        ASSERT_EQ(rings.size(), c.rings);
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(insideAny(rings, probe.point), probe.inside) << probe.point.x << "," << probe.point.y;
        }
        for (const Ring& ring : rings) {
            // Odd levels are land and even ones water, so the expected sign follows from the level
            // alone.
            EXPECT_EQ(signedArea(ring) > 0, c.level % 2 == 1)
                << "land winds counterclockwise and water clockwise, so that bins fill without seams";
        }
    }
}

// A lake with an island and a pond on the island: each level is what lies
// at it or deeper, so painting them in order gives land, water, land, water.
TEST(ShorelineAssemblerTest, NestedLevelsEachGiveTheirOwnArea) {
    GshhgBin bin;
    bin.cornerLevels = {1, 1, 1, 1};
    // No piece touches the edge, so level 1 comes from the corners. The points of the island run
    // counterclockwise and those of the lake and the pond clockwise, which keeps land on the left
    // of each.
    bin.segments = {
        piece(2, BinSide::None, BinSide::None, {{10000, 10000}, {10000, 50000}, {50000, 50000}, {50000, 10000}}),
        piece(3, BinSide::None, BinSide::None, {{20000, 20000}, {40000, 20000}, {40000, 40000}, {20000, 40000}}),
        piece(4, BinSide::None, BinSide::None, {{28000, 28000}, {28000, 32000}, {32000, 32000}, {32000, 28000}}),
    };
    const BinPoint shore{5000, 5000}, lake{15000, 15000}, island{25000, 25000}, pond{30000, 30000};
    const struct {
        int level;
        std::vector<BinPoint> in;
        std::vector<BinPoint> out;
    } levels[] = {
        {1, {shore, lake, island, pond}, {}},
        {2, {lake, island, pond}, {shore}},
        {3, {island, pond}, {shore, lake}},
        {4, {pond}, {shore, lake, island}},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.level);
        const auto rings = ShorelineAssembler::areas(bin, level.level);
        for (BinPoint p : level.in) {
            EXPECT_TRUE(insideAny(rings, p)) << p.x;
        }
        for (BinPoint p : level.out) {
            EXPECT_FALSE(insideAny(rings, p)) << p.x;
        }
    }
}

// Crossing coasts (a broken file) lead the walk into a piece already used:
// the area ends there rather than looping for ever. Levels outside one to
// four give nothing.
TEST(ShorelineAssemblerTest, BrokenPiecesEndTheirAreaAndOtherLevelsGiveNothing) {
    GshhgBin bin;
    bin.cornerLevels = {0, 0, 0, 0};
    bin.segments = {
        piece(1, BinSide::South, BinSide::South, {{10000, 0}, {30000, 20000}, {50000, 0}}),
        piece(1, BinSide::South, BinSide::South, {{20000, 0}, {25000, 30000}, {30000, 0}}),
    };
    const auto rings = ShorelineAssembler::areas(bin, 1);
    // Only an upper bound, one ring for each piece. Going counterclockwise along the edge from the
    // second piece's end at x 30000, the next start is the first piece's at 10000, which may
    // already be used.
    EXPECT_LE(rings.size(), 2u);
    for (int level : {0, 5, 6, -1}) {
        EXPECT_TRUE(ShorelineAssembler::areas(bin, level).empty()) << level;
    }
}

} // namespace shoreline_assembler_test
