#pragma once

#include <memory>
#include <string_view>

class KRGraph;
namespace gfx {
class Image;
}

// Splits a server-drawn wind graph into its scrollable plot and a fixed
// y-axis strip, composed once per loaded graph so that scrolling redraws
// nothing. The graph carries its own y-axis in its first 26 points below a
// 30-point head.
class StationGraphComposer {
public:
    static constexpr double kAxisWidth = 26;
    static constexpr double kHeadHeight = 30;
    static constexpr double kStripHeight = 270;

    // The graph from the reply's bytes; none when they are no picture or one
    // without area.
    static std::shared_ptr<KRGraph> graphFromData(std::string_view bytes);
    // The graph with its y-axis below the head cleared, at the screen scale.
    static std::shared_ptr<gfx::Image> plotImage(const gfx::Image& graph);
    // The dark gradient strip, with the graph's axis drawn over it (the head
    // cleared); the gradient alone without a graph.
    static std::shared_ptr<gfx::Image> axisStripImage(const gfx::Image* graph);
};
