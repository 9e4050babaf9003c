#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Rect.h"

namespace ui {

class View;
class Window;

// One fault of a screen's layout that a user would see.
struct LayoutFinding {
    enum class Kind {
        // A label's text is truncated (and the label does not say it may
        // be), or clipped by a view around it.
        CutText,
        // Two labels or controls share area: text over text, or a control
        // over a label. Views that another view covers (an alert's dimming,
        // a menu's tap catcher) are out of sight and left alone.
        Overlap,
        // A control, an image or a view that reserves its area reaches
        // beyond the window, where no scrolling brings it in.
        OutsideWindow,
        // A label or control lies under a view that reserves its area (an
        // advertising strip or column), where no scrolling brings it out.
        Covered,
    };

    Kind kind = Kind::CutText;
    std::shared_ptr<View> view;
    // The other view of an overlap.
    std::shared_ptr<View> other;
    // What is wrong, in a line a reader can act on.
    std::string message;
};

// Reviews a window as it stands, the way a careful tester looks at a
// screenshot: every visible label shows its whole text, no two labels or
// controls cover each other nor does an image drawn after a label cover
// it, no control or image hangs off the screen, and nothing a user reads or
// touches lies under a view that reserves its area (View::reservesArea).
//
// What can be scrolled into view does not count as cut or outside: along an
// axis in which a scroll view between a view and the window can move, the
// view is measured against the scroll view's content rather than its
// viewport. Text is measured where it is drawn, so a wide label with short
// text overlaps only where its letters are.
//
// Main thread only.
class LayoutCheck {
public:
    struct Shown {
        std::shared_ptr<View> view;
        // The part of it that can be seen, in window coordinates.
        gfx::Rect rect;
    };

    // `shown`: the window's visible views, parents before children.
    static std::vector<LayoutFinding> review(Window& window, const std::vector<Shown>& shown);

    // One finding per line, for a report.
    static std::string describe(const std::vector<LayoutFinding>& findings);

    // How far text or a frame may stray before it counts, in points: less
    // than a pixel of anti-aliasing at the usual scales.
    static constexpr double kTolerance = 1;
};

} // namespace ui
