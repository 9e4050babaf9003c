#pragma once

namespace ui {
class Label;
class View;
} // namespace ui

// The room a label has on a row's line that it shares with another label's
// text further right (a station's name beside the reading's time, a note
// beside the distance): it may run up to a small gap before those letters,
// as they are laid out now, wherever in the row that label stands.
//
// Main thread only.
class RowLineRoom {
public:
    // The width for a label at `left` in `holder`'s coordinates: at most
    // `width`, ending `gap` before the letters `neighbour` shows; `width`
    // when it shows none. Never below 0.
    static double widthBefore(const ui::Label& neighbour, const ui::View& holder, double left, double width,
                              double gap);
};
