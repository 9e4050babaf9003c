#pragma once

#include <vector>

#include "platform/maps/GshhgFile.h"

namespace maps {

// Closes the shoreline pieces of one bin into the areas they bound. A bin
// holds polygons cut at its edges: a piece that leaves the bin ends on an
// edge and the polygon goes on in a neighbouring bin. Within the bin the
// polygon is closed again by following the bin's edge from where one piece
// ends to where the next begins, in the direction that keeps the polygon's
// inside on the same hand as along the pieces: land lies left of every
// piece, so land (odd levels) closes counterclockwise and water (lakes and
// ponds, even levels) clockwise. A level no piece crosses covers the bin
// or nothing, as its corners say.
//
// Pure functions, any thread.
class ShorelineAssembler {
public:
    static constexpr int kDeepestLevel = 4;

    // The outlines of what lies at `level` or deeper in the bin, each closed
    // (the first point not repeated): counterclockwise for odd levels,
    // clockwise for even ones, so that a level filled with the nonzero rule
    // leaves no seam where two bins meet.
    static std::vector<std::vector<BinPoint>> areas(const GshhgBin& bin, int level);
};

} // namespace maps
