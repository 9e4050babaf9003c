#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

class AlertPanel;
class GestureRecognizer;
class ViewController;

// The top of a view tree: as large as the device's screen, holding the root
// screen's view, the views of screens presented over it, overlays that the
// application adds above them, and the alert or action sheet being shown.
// Touches enter the tree here.
class Window : public View {
public:
    // The screen's bounds in the interface's orientation (fnd::Device).
    static gfx::Rect screenBounds();

    explicit Window(fnd::Passkey, const gfx::Rect& frame = screenBounds());
    ~Window() override;

    std::string className() const override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The root's view fills contentFrame(). On a visible window the old root
    // disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // The bounds less the status bar when the application shows one.
    gfx::Rect contentFrame() const;

    // ---- display ----------------------------------------------------------------------
    // The screen's hook: called on the main thread when a view is marked for
    // display while no frame is due yet, so that a screen that draws on
    // demand schedules one. Once it draws, the screen takes the request
    // (takeDisplayRequest), and the next mark calls the handler again. None:
    // marks are only recorded.
    static void setDisplayHandler(std::function<void()> handler);
    static void noteDisplayNeeded();
    // Whether a frame was due since the last call; clears the request.
    static bool takeDisplayRequest();
    // Whether any view in the window waits to be drawn (View::awaitsDrawing).
    bool hasViewAwaitingDrawing() const;
    // The key window draws the status bar's time over its top, in the
    // application's status bar style.
    void drawOverSubviews(gfx::DrawingContext& context) override;

    // A window starts hidden; this shows it, makes it the application's key
    // window and lets its root screen appear.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // Follows the interface's orientation: the window takes the oriented
    // screen's size and its contents resize with it.
    void adoptScreenBounds();

    // ---- touches, in window coordinates ------------------------------------------
    // A touch goes to the view hit-tested where it began, and to the gesture
    // recognizers of that view and its ancestors.
    void touchDown(gfx::Point point);
    void touchMoved(gfx::Point point);
    void touchUp(gfx::Point point);
    void cancelTouch();
    bool isTouchActive() const { return tracking_.active; }
    // A second finger while the first is down, for pinches: it goes to the
    // first finger's recognizers that follow two fingers, not to views.
    // Ignored without a first finger.
    void secondTouchDown(gfx::Point point);
    void secondTouchMoved(gfx::Point point);
    void secondTouchUp(gfx::Point point);

    // ---- alert panels ----------------------------------------------------------------
    // Shows `panel` (or nothing, for null) above everything, over a dimmed
    // window that swallows touches meant for the screens beneath.
    void showPanel(const std::shared_ptr<AlertPanel>& panel);
    std::shared_ptr<AlertPanel> shownPanel() const { return panel_; }

    void layoutSubviews() override;
    void didAddSubview(View& subview) override;

private:
    struct Tracking {
        bool active = false;
        std::weak_ptr<View> view;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
        gfx::Point location;
        int tapCount = 1;
        bool secondActive = false;
        gfx::Point secondLocation;
    };

    Touch makeTouch(TouchPhase phase, gfx::Point point) const;
    void sendSecondTouch(TouchPhase phase, gfx::Point point);
    void collectRecognizers(View* hit);
    void cancelViewTouchIfRecognized(const Touch& touch);
    void finishTracking();

    std::shared_ptr<ViewController> root_;
    std::shared_ptr<AlertPanel> panel_;
    std::shared_ptr<View> dimmingView_;
    Tracking tracking_;
    double lastTouchUpTime_ = -1;
    gfx::Point lastTouchUpLocation_;
    int lastTapCount_ = 0;
};

} // namespace ui
