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
        // be, or it may but its row has room for the whole text), clipped by
        // a view around it, or run up to the window's left or right edge.
        CutText,
        // Two labels or controls share area: text over text (a text view's
        // own text included), or a control over a label. Views that another
        // view covers (an alert's dimming, a menu's tap catcher, an alert's
        // own surface) are out of sight and left alone.
        Overlap,
        // A label, control, image or a view that reserves its area reaches
        // beyond the window, or lies wholly beyond it, where no scrolling
        // brings it in.
        OutsideWindow,
        // A label, control or image lies under a view that reserves its
        // area (an advertising strip or column), a bar or a toolbar, where
        // no scrolling brings it out.
        Covered,
        // A label's letters, a control or an image of a table row reach
        // beyond the row.
        OutsideRow,
        // A tap at an enabled control's centre does not land on it, with
        // its scroll views as they stand nor scrolled as far as they go: a
        // bar, a toolbar, the advertising or another view in front takes
        // it, or it lies outside a view around it (see TapReach).
        OutOfReach,
        // A view shows a picture made for another size than its own: a web
        // page's frame from before the view changed size.
        PictureOfOtherSize,
        // A scroll view at rest shows more than a little empty space past
        // either end of its content (and its insets): scrolled to its end
        // before it grew, it hides what lies before that end.
        ScrolledPastContent,
        // A screen's list or page stops short of the container it lies in,
        // and nothing shows in the strip it leaves (a bar, the advertising,
        // another part of the screen): room left for a column that is not
        // there.
        EmptyStrip,
    };

    Kind kind = Kind::CutText;
    std::shared_ptr<View> view;
    // The other view of an overlap.
    std::shared_ptr<View> other;
    // What is wrong, in a line a reader can act on.
    std::string message;
};

// Reviews a window as it stands, the way a careful tester looks at a
// screenshot: every visible label shows its whole text, clear of the
// window's sides; no two labels or controls cover each other nor does an
// image drawn after a label cover it; no label, control or image hangs off
// the screen or lies beyond it; a row's parts keep within the row; and
// nothing a user reads or touches lies under a view that reserves its area
// (View::reservesArea) or under a bar or toolbar; a finger reaches every
// control; a picture made for a size (a web page's frame) has the size of
// the view that shows it.
//
// What can be scrolled into view does not count as cut or outside: along an
// axis in which a scroll view between a view and the window can move, the
// view is measured against the scroll view's content rather than its
// viewport. So with a map the user pans, except for what stands on a
// surface over the map (a callout), which the screen must show whole. Text
// is measured where it is drawn, so a wide label with short text overlaps
// only where its letters are. An image that fills the view it lies in is a
// backdrop: it may reach past the window.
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
    // How much empty space a scroll view at rest may show beyond its
    // content, in points: less than a thin row.
    static constexpr double kEmptySpacePastContent = 10;
    // How wide a strip beside a screen's list may be and show nothing, in
    // points: up to a bar's height it is a margin, not room left for
    // something.
    static constexpr double kNarrowestEmptyStrip = 44;
};

} // namespace ui
