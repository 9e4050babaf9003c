#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Rect.h"
#include "platform/web/ScriptResult.h"

namespace web {

class WebView;

// What tests and the host's scripts do with a web view: wait for its loads
// and for a page to be ready, run scripts and wait for their results, find
// an element and tap it like a finger, type.
//
// Every wait pumps fnd::MainLoop (so delegate callbacks run) for at most
// the driver's limit of real time, and draws the view whenever the engine
// has rendered a frame, as a screen would: the engine renders its next
// frame only after the view drew the last one.
class PageDriver {
public:
    // The limit only catches a hang (see fnd::MainLoop::kHangLimitSeconds).
    explicit PageDriver(std::shared_ptr<WebView> view, double limitSeconds = fnd::MainLoop::kHangLimitSeconds);

    const std::shared_ptr<WebView>& view() const { return view_; }

    // Until `done` holds, drawing frames meanwhile. False after the limit.
    bool waitFor(const std::function<bool()>& done);
    // Until no load is in progress and the delegate has heard the outcome.
    bool waitUntilLoaded();
    // Until the loads are over and the script `condition` gives a true
    // value in the page, then until the frame on screen shows the page as
    // it was then. Load-finished does not mean the page's scripts are done.
    // A condition that throws ends the wait (false, with a console line).
    bool waitUntilReady(const std::string& condition);
    // Until the engine has rendered and the view drawn what the page shows now.
    bool settle();

    // The script's result; none when it did not come within the limit.
    std::optional<ScriptResult> evaluate(const std::string& script);
    // The first element matching the CSS selector, in the view's coordinates.
    std::optional<gfx::Rect> elementRect(const std::string& selector);
    // A finger's tap at the middle of the element, through the view's window
    // (so whatever covers the view gets it instead). False without a window
    // or the element.
    bool tapElement(const std::string& selector);
    // Keys typed into the page's focused element; "\n" presses return.
    void typeText(const std::string& text);

private:
    void drawIfNeeded() const;
    // Evaluates `condition` again and again until it gives a true value.
    bool pollScript(const std::string& condition);

    std::shared_ptr<WebView> view_;
    double limitSeconds_;
};

} // namespace web
