#pragma once

class Graph;

// The server-drawn wind graphs of the spot rows, six hours back to six hours
// ahead: the small line graph beside the row's text (drawn at 800 by 650 and
// a tenth of the screen scale for its 80 by 65 point view) and the tablet's
// bar graph. The caller adds the place (spot id, favourite id or position).
class SpotRowGraph {
public:
    enum class Kind { Mini, Bar };

    static Graph graph(Kind kind);
};
