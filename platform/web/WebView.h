#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace ui {
class Label;
}

namespace web {

class WebViewDelegate;
struct EngineLoadRefusal;
struct ScriptResult;

// Keys other than text, for pressKey().
enum class WebKey { Return, Backspace, Tab, Escape, Left, Right, Up, Down };

// A web page in a view: the WPE engine lays the page out with full HTML and
// CSS and runs its scripts in its own process; each frame it renders arrives
// as shared memory and is painted into the view. A frame is acknowledged only
// when the view draws it, so the engine renders no faster than the screen
// shows (a view nobody draws gets its first frame and then waits).
//
// Loads are asked of the delegate before they start and reported to it as
// they start, finish or fail, always from main-loop tasks of their own, never
// from inside a call made on the view. Where the engine cannot run, every
// load is reported as failed (after should-start and did-start, as for a page
// that cannot be reached) and scripts fail; nothing blocks.
//
// Touches are the user's: a tap clicks at its place, a drag scrolls the page
// unless scrolling is off. The view's own background shows where the page
// has none; it is white and opaque until changed.
//
// Main thread only.
class WebView : public ui::View {
public:
    explicit WebView(fnd::Passkey key, const gfx::Rect& frame = {});
    ~WebView() override;

    std::string className() const override;

    // Not owned.
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- loading ---------------------------------------------------------------------
    // An address: http, https, file or any scheme the delegate wants to see
    // (unknown schemes it lets through fail). What is not an absolute
    // address at all (empty, no scheme) fails at once, with no should-start
    // or did-start before.
    void loadRequest(const std::string& url);
    void loadFile(const std::filesystem::path& path);
    // `html` as a page at `baseUrl`, against which its relative addresses
    // resolve; about:blank when empty.
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    // From the load call (or a click) until the load finishes or fails.
    bool isLoading() const;
    // Whether any web view of the process is loading a page, or has loaded
    // one that its delegate has not heard of or the engine has not shown yet:
    // the application is not at rest while a page is still coming.
    static bool anyPageInProgress();
    // Stops, as for a broken limit (see limitStop()), the page whose load
    // the engine's proxy cut: the page that asked for it; for a tunnel, which
    // any page's loads may share, or a page no view has heard of yet, the
    // one page loading from its origin (scheme, host and port), and none
    // when several are.
    static void stopPageCutByProxy(const EngineLoadRefusal& cut);
    // Why the page stopped loading: it or a part of it broke a limit of the
    // engine's loads (a part too large or too slow, a part sent on to another
    // server, the parts together past EngineLoadLimits::maximumPageBytes, the
    // view's pages together past EngineLoadLimits::maximumViewBytes in their
    // stretch of time) or its web process outgrew its memory; empty unless
    // it did. The delegate hears of it as a failed load (WebError's
    // Domain::Limit) when the load was still under way, and the view shows a
    // notice in place of the page until the next load starts. The engine's
    // proxy cuts what the page was still loading and refuses what its script
    // asks for meanwhile, and the view stops what it sees start.
    std::string limitStop() const;
    // The page's address; empty before the first load.
    std::string url() const;
    // The page's title; empty while it has none.
    std::string title() const;
    // The HTTP status of the reply that brought the page (404 for a page
    // its server does not have); 0 for a page from text or a file, and
    // before a reply.
    int httpStatus() const;

    // ---- scripts ---------------------------------------------------------------------
    // Runs `script` in the page's main frame; the completion (optional) gets
    // the result from a main-loop task, also when the view has gone away or
    // the engine is off (then with ok false).
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const ScriptResult&)> completion = {});

    // ---- page display ------------------------------------------------------------------
    // When set, a page wider than the view is zoomed out to the view's width
    // once it has loaded.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);
    // Off: drags no longer scroll the page (scripts still may).
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // The last frame the engine rendered, in device pixels at the device's
    // scale; null before the first.
    std::shared_ptr<gfx::Image> currentFrame() const;
    // Frames received so far.
    unsigned long frameCount() const;
    // Whether a frame arrived that the view has not drawn yet (the engine
    // renders the next one only after it is drawn).
    bool hasUndrawnFrame() const;
    bool awaitsDrawing() const override { return hasUndrawnFrame(); }
    // The size the last frame was rendered for; the engine renders a frame
    // of the view's new size some time after the view changed size, and
    // until then the view shows the old one at that old size, unstretched.
    std::optional<gfx::Size> shownPictureSize() const override;

    // ---- keys ------------------------------------------------------------------------------
    // Typed into the page's focused element, one key per character.
    void insertText(const std::string& text);
    void pressKey(WebKey key);

    // Whether delegate callbacks are still waiting in the main loop.
    bool hasPendingCallbacks() const;
    // Tests: ends the page's process, as a crash would; a load under way
    // fails, the view shows a notice in place of the page, and the next
    // load starts a new process.
    void terminateWebProcessForTests();
    // Tests: while held, the frames the engine renders are taken from it at
    // once (so the page's animation frames run on) but kept from the view,
    // which goes on showing the frame it had; letting go shows the last
    // frame held.
    void holdFramesForTests(bool hold);

    // ---- ui::View ----------------------------------------------------------------------------
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    void didMoveToWindow() override;
    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;
    void touchesCancelled(const ui::Touch& touch) override;
    std::string description() const override;

    // How far a finger may move before a touch is a drag rather than a tap.
    static constexpr double kDragThreshold = 10;

    // The engine's side of the view; defined and used only in WebView.cpp.
    struct Page;

protected:
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    void showStopNotice(const std::string& why);
    void hideStopNotice();

    std::weak_ptr<WebViewDelegate> delegate_;
    // Over the page while it stands stopped for a limit, or its web process
    // has ended.
    std::shared_ptr<ui::Label> stopNotice_;
    std::shared_ptr<Page> page_;
    bool scalesPageToFit_ = false;
    bool scrollEnabled_ = true;
    bool touchIsDrag_ = false;
    gfx::Point touchStart_;
    gfx::Point touchLast_;
};

} // namespace web
