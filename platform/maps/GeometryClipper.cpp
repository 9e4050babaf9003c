/*
 * Cuts rings and lines to a rectangle. A ring goes through four cuts, one for each side of the
 * box, each working on the result of the one before, and comes out as a single ring. A line is cut
 * one segment at a time against the four sides together and can fall into several pieces.
 */
#include "platform/maps/GeometryClipper.h"

#include <algorithm>

namespace maps {

namespace {

enum class ClipEdge { Left, Right, Top, Bottom };

bool insideEdge(const MapPoint& p, ClipEdge edge, const MapRect& box) {
    switch (edge) {
    case ClipEdge::Left:
        return p.x >= box.minX();
    case ClipEdge::Right:
        return p.x <= box.maxX();
    case ClipEdge::Top:
        return p.y >= box.minY();
    case ClipEdge::Bottom:
        return p.y <= box.maxY();
    }
    return true;
}

// The two points must lie on different sides of the edge, which also keeps the divisor from being
// zero. The edge's own coordinate is returned, not an interpolated one, so rounding cannot push
// the point off the edge.
MapPoint crossingEdge(const MapPoint& a, const MapPoint& b, ClipEdge edge, const MapRect& box) {
    if (edge == ClipEdge::Left || edge == ClipEdge::Right) {
        const double x = edge == ClipEdge::Left ? box.minX() : box.maxX();
        const double t = (x - a.x) / (b.x - a.x);
        return {x, a.y + t * (b.y - a.y)};
    }
    const double y = edge == ClipEdge::Top ? box.minY() : box.maxY();
    const double t = (y - a.y) / (b.y - a.y);
    return {a.x + t * (b.x - a.x), y};
}

void clipAgainstEdge(const std::vector<MapPoint>& in, ClipEdge edge, const MapRect& box,
                     std::vector<MapPoint>& out) {
    out.clear();
    if (in.empty()) {
        return;
    }
    // Starting from the last point handles the segment that closes the ring, so the ring need not
    // repeat its first point.
    MapPoint previous = in.back();
    bool previousInside = insideEdge(previous, edge, box);
    for (const MapPoint& current : in) {
        const bool currentInside = insideEdge(current, edge, box);
        if (currentInside != previousInside) {
            out.push_back(crossingEdge(previous, current, edge, box));
        }
        if (currentInside) {
            out.push_back(current);
        }
        previous = current;
        previousInside = currentInside;
    }
}

// Liang-Barsky: the part of segment a-b inside the box as parameters.
bool clipSegment(const MapPoint& a, const MapPoint& b, const MapRect& box, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minX(), box.maxX() - a.x, a.y - box.minY(), box.maxY() - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        // With p negative the segment comes in across this side and r may raise t0; with p
        // positive it goes out and r may lower t1. From x = -10 to 30 in a box from 0 to 20, left
        // gives -10 / -40 = 0.25 and right 30 / 40 = 0.75.
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

} // namespace

void GeometryClipper::clipRing(const std::vector<MapPoint>& ring, const MapRect& box,
                               std::vector<MapPoint>& out) {
    thread_local std::vector<MapPoint> scratch;
    out.clear();
    if (ring.size() < 3) {
        return;
    }
    // The cuts alternate between two buffers because clipAgainstEdge empties its output before it
    // reads its input. Four cuts end in `out`.
    clipAgainstEdge(ring, ClipEdge::Left, box, scratch);
    clipAgainstEdge(scratch, ClipEdge::Right, box, out);
    clipAgainstEdge(out, ClipEdge::Top, box, scratch);
    clipAgainstEdge(scratch, ClipEdge::Bottom, box, out);
    if (out.size() < 3) {
        out.clear();
    }
}

void GeometryClipper::clipPolyline(const std::vector<MapPoint>& line, const MapRect& box,
                                   std::vector<std::vector<MapPoint>>& out) {
    std::vector<MapPoint> piece;
    auto flush = [&] {
        if (piece.size() >= 2) {
            out.push_back(std::move(piece));
        }
        piece.clear();
    };
    for (size_t i = 1; i < line.size(); ++i) {
        const MapPoint& a = line[i - 1];
        const MapPoint& b = line[i];
        double t0 = 0;
        double t1 = 1;
        if (!clipSegment(a, b, box, t0, t1)) {
            flush();
            continue;
        }
        const MapPoint start{a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y)};
        const MapPoint end{a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y)};
        // When t0 is 0 and a piece is under way, its last point is already `a`, since a segment
        // that ended early would have flushed it. Only the end is then added.
        if (t0 > 0 || piece.empty()) {
            flush();
            piece.push_back(start);
        }
        piece.push_back(end);
        if (t1 < 1) {
            flush();
        }
    }
    flush();
}

} // namespace maps
