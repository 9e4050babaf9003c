#include "platform/maps/ShorelineAssembler.h"

#include <array>
#include <limits>

namespace maps {

namespace {

// Positions on the bin's edge, counterclockwise from the south-west corner:
// the south edge, the east edge, the north edge, the west edge.
constexpr long kEdge = kBinPointMax;
constexpr long kPerimeter = 4 * kEdge;

constexpr std::array<BinPoint, 4> kCorners = {
    BinPoint{0, 0}, BinPoint{kBinPointMax, 0}, BinPoint{kBinPointMax, kBinPointMax}, BinPoint{0, kBinPointMax}};

long positionOnEdge(BinSide side, const BinPoint& point) {
    switch (side) {
    case BinSide::South:
        return point.x;
    case BinSide::East:
        return kEdge + point.y;
    case BinSide::North:
        return 2 * kEdge + (kEdge - point.x);
    case BinSide::West:
        return (3 * kEdge + (kEdge - point.y)) % kPerimeter;
    case BinSide::None:
        break;
    }
    return 0;
}

long wrapped(long value) {
    return ((value % kPerimeter) + kPerimeter) % kPerimeter;
}

// How far along the edge `to` lies from `from`, walking the given way.
long walk(long from, long to, bool counterclockwise) {
    return counterclockwise ? wrapped(to - from) : wrapped(from - to);
}

struct OpenPiece {
    const GshhgSegment* segment = nullptr;
    long start = 0;
    long end = 0;
};

// The corners passed on the way along the edge from `from`, `distance` far.
void appendCorners(long from, long distance, bool counterclockwise, std::vector<BinPoint>& ring) {
    for (int step = 0; step < 4; ++step) {
        // Corners in walking order from `from`.
        const int corner = counterclockwise ? static_cast<int>((from / kEdge + 1 + step) % 4)
                                            : static_cast<int>(((from + kEdge - 1) / kEdge - 1 - step + 8) % 4);
        const long along = walk(from, corner * kEdge, counterclockwise);
        if (along == 0 || along >= distance) {
            continue;
        }
        ring.push_back(kCorners[static_cast<size_t>(corner)]);
    }
}

std::vector<BinPoint> wholeBin(bool counterclockwise) {
    if (counterclockwise) {
        return {kCorners[0], kCorners[1], kCorners[2], kCorners[3]};
    }
    return {kCorners[0], kCorners[3], kCorners[2], kCorners[1]};
}

} // namespace

std::vector<std::vector<BinPoint>> ShorelineAssembler::areas(const GshhgBin& bin, int level) {
    std::vector<std::vector<BinPoint>> rings;
    if (level < 1 || level > kDeepestLevel) {
        return rings;
    }
    const bool counterclockwise = level % 2 == 1;
    std::vector<OpenPiece> open;
    for (const GshhgSegment& segment : bin.segments) {
        if (segment.level != level || segment.points.empty()) {
            continue;
        }
        if (segment.firstSide == BinSide::None) {
            if (segment.points.size() >= 3) {
                rings.push_back(segment.points);
            }
            continue;
        }
        open.push_back({&segment, positionOnEdge(segment.firstSide, segment.points.front()),
                        positionOnEdge(segment.lastSide, segment.points.back())});
    }
    if (open.empty()) {
        bool covered = false;
        for (int corner : bin.cornerLevels) {
            covered = covered || corner >= level;
        }
        if (covered) {
            rings.push_back(wholeBin(counterclockwise));
        }
        return rings;
    }
    std::vector<bool> used(open.size(), false);
    for (size_t first = 0; first < open.size(); ++first) {
        if (used[first]) {
            continue;
        }
        std::vector<BinPoint> ring;
        size_t current = first;
        for (;;) {
            used[current] = true;
            const auto& points = open[current].segment->points;
            ring.insert(ring.end(), points.begin(), points.end());
            // The nearest start ahead along the edge is where the area goes
            // on; ties go to the piece listed first.
            const long from = open[current].end;
            size_t next = first;
            long nearest = std::numeric_limits<long>::max();
            for (size_t candidate = 0; candidate < open.size(); ++candidate) {
                const long along = walk(from, open[candidate].start, counterclockwise);
                if (along < nearest) {
                    nearest = along;
                    next = candidate;
                }
            }
            appendCorners(from, nearest, counterclockwise, ring);
            // Back at the start, or at a piece already taken by a broken file.
            if (used[next]) {
                break;
            }
            current = next;
        }
        if (ring.size() >= 3) {
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

} // namespace maps
