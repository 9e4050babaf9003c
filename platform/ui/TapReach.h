#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Rect.h"

namespace ui {

class View;
class Window;

// Whether a finger reaches a control: a tap at its centre lands on it (the
// view hit there is the control or lies within it), with the content around
// it as it stands or once the scroll views that hold it have been scrolled:
// to either end of their content, or so far that the control stands in
// their middle.
//
// A view in front that covers the whole of the control's screen (a sheet's
// or an alert's dimming, a menu's tap catcher, a progress overlay) keeps it
// out of reach on purpose. Bars, toolbars and views that reserve their area
// (the advertising) never do: they take their room from the content beside
// them.
//
// Hit testing moves nothing: scrolling is worked out, not done. Main thread
// only.
class TapReach {
public:
    enum class Verdict {
        Reached,
        // Out of reach on purpose, under a view over its whole screen.
        HiddenByDesign,
        // A bar, a toolbar or a view that reserves its area takes the tap.
        UnderBar,
        // Another view in front of it takes the tap.
        Covered,
        // Its centre lies outside a view around it, or outside the window:
        // the tap goes past it.
        Outside,
    };

    struct Result {
        Verdict verdict = Verdict::Reached;
        // The centre tried, in window coordinates, with the content as it stands.
        gfx::Point centre;
        // The view that takes the tap there instead; none when none does.
        std::shared_ptr<View> taker;
    };

    explicit TapReach(Window& window);

    Result of(const std::shared_ptr<View>& control) const;
    // Whether the scroll views that hold the control can bring all of it
    // into the window at once: not when it is larger than what they show (a
    // row laid out for a wider screen in a list that scrolls sideways).
    bool fitsByScrolling(const View& control) const;

    // Whether the view takes its room from the content beside it, which is
    // never to lie under it: a bar, a toolbar, a view that reserves its area.
    static bool takesRoomFromContent(const View& view);

private:
    // The hit at `point` (window coordinates) were the views in `passed`
    // not there.
    std::shared_ptr<View> hitPassingOver(gfx::Point point, const std::vector<View*>& passed) const;
    // What takes a tap at `point` (window coordinates) instead of the
    // control: the verdict, and the first view in front that is not a bar.
    Result lookPast(gfx::Point point, const std::shared_ptr<View>& control) const;
    // Whether scrolling can bring the control's centre where a tap reaches it.
    bool reachedByScrolling(const std::shared_ptr<View>& control, gfx::Point centre) const;

    Window& window_;
    std::vector<std::shared_ptr<View>> bars_;
};

} // namespace ui
