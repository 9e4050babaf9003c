/*
 * Fills in a graph request for one of two drawings; at a screen scale of 2 the mini graph asks for
 * scale 0.2 and the bar graph for 2, and neither names a place.
 */
#include "Classes/lists/SpotRowGraph.h"

#include "Classes/server/Graph.h"
#include "Classes/server/UIDevice.h"

Graph SpotRowGraph::graph(Kind kind) {
    const bool mini = kind == Kind::Mini;
    Graph graph;
    graph.setWidth(mini ? 800 : 380);
    graph.setHeight(mini ? 650 : 60);
    graph.setScale(UIDevice::mainScreenScale() * (mini ? 0.1 : 1.0));
    graph.setType(std::string(mini ? "line1" : "bar"));
    graph.setHide_arrows(true);
    graph.setHide_watermark(true);
    graph.setColor_graph_bg(std::string("0x00ffffff"));
    graph.setColor_axes(std::string("0xffffff"));
    graph.setTime_end_offset_hours(6.0);
    graph.setTime_start_offset_hours(-6.0);
    return graph;
}
