/*
 * Stands at the top of a view tree, where it holds the root screen, keeps an alert panel above
 * everything else and routes touches. A touch is hit-tested once, at touchDown(); from then until
 * finishTracking() the tracking_ record fixes which view and recognizers receive it. Recognizers
 * hear each event before the view does, and one that recognizes can take the touch away from the
 * view for good. Requests to redraw are shared by all windows and merged into one flag, which
 * stays up until takeDisplayRequest() lowers it.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
// Taps closer than this in time and place count as one multiple tap.
constexpr double kMultipleTapInterval = 0.35;
constexpr double kMultipleTapDistance = 20;

struct DisplayRequests {
    std::function<void()> handler;
    bool due = false;
};

// One record serves every window. It is built on the first call, so it is ready however early a
// view asks to be drawn.
DisplayRequests& displayRequests() {
    static DisplayRequests requests;
    return requests;
}

// Only what the renderer draws: a hidden view waits in vain.
bool awaitsDrawingBelow(const View& view) {
    // Returning here skips the whole subtree, so a visible child of a hidden parent does not count
    // either.
    if (view.isHidden() || view.alpha() < 0.01) {
        return false;
    }
    if (view.awaitsDrawing()) {
        return true;
    }
    const auto& subviews = view.subviews();
    return std::any_of(subviews.begin(), subviews.end(),
                       [](const std::shared_ptr<View>& subview) { return awaitsDrawingBelow(*subview); });
}

} // namespace

gfx::Rect Window::screenBounds() {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    return {0, 0, screen.width, screen.height};
}

void Window::setDisplayHandler(std::function<void()> handler) {
    // Replacing the handler also drops a request already noted, so the next noteDisplayNeeded()
    // calls the new handler.
    displayRequests() = {std::move(handler), false};
}

void Window::noteDisplayNeeded() {
    auto& requests = displayRequests();
    if (requests.due) {
        return;
    }
    // Raised before the handler runs, so a request made from inside it returns at once. Further
    // requests stay silent until the flag is taken, and without a handler the flag alone remembers
    // them.
    requests.due = true;
    if (requests.handler) {
        requests.handler();
    }
}

bool Window::takeDisplayRequest() {
    return std::exchange(displayRequests().due, false);
}

bool Window::hasViewAwaitingDrawing() const {
    return awaitsDrawingBelow(*this);
}

void Window::drawOverSubviews(gfx::DrawingContext& context) {
    const auto& application = Application::shared();
    // Only the key window draws the time, so that several windows do not each draw it.
    if (application.isStatusBarHidden() || !isKeyWindow()) {
        return;
    }
    const std::time_t now = static_cast<std::time_t>(fnd::Clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char time[16];
    // %l pads a one-digit hour with a space, giving " 9:41 AM". That space is cut off when the
    // text is drawn, as it would push the centred text to the right; "12:05 PM" is drawn as it is.
    std::strftime(time, sizeof time, "%l:%M %p", &local);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystemFont(12);
    style.color = application.statusBarStyle() == StatusBarStyle::Default ? gfx::Color::blackColor()
                                                                          : gfx::Color::whiteColor();
    style.alignment = gfx::TextAlignment::Center;
    style.verticalAlignment = gfx::VerticalAlignment::Center;
    context.drawText(std::string_view(time).substr(time[0] == ' ' ? 1 : 0),
                     {0, 0, bounds().width(), Application::kStatusBarHeight}, style);
}

Window::Window(fnd::Passkey key, const gfx::Rect& frame) : View(key, frame) {
    // A window starts hidden, so a root screen set before makeKeyAndVisible() is put in place but
    // hears of its appearance only then.
    setHidden(true);
    setBackgroundColor(gfx::Color::blackColor());
}

Window::~Window() = default;

std::string Window::className() const {
    return "Window";
}

gfx::Rect Window::contentFrame() const {
    const double top = Application::shared().statusBarHeight();
    const gfx::Rect b = bounds();
    // The height stops at zero, as a window lower than the status bar would otherwise get a
    // negative one.
    return {b.minX(), b.minY() + top, b.width(), std::max(0.0, b.height() - top)};
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    const auto old = root_;
    const bool visible = !isHidden();
    if (controller) {
        // Loads the new view before any callback goes out, so the old screen does not start to
        // disappear while its successor is still being made.
        controller->view();
    }
    if (visible && old) {
        old->beginAppearanceTransition(false, false);
    }
    if (visible && controller) {
        controller->beginAppearanceTransition(true, false);
    }
    if (old) {
        // Uses viewIfLoaded() because view() would load a view just to remove it.
        removeSubviewIfPresent(old->viewIfLoaded());
    }
    root_ = std::move(controller);
    if (root_) {
        auto view = root_->view();
        view->setFrame(contentFrame());
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        // Index 0 puts the root view beneath whatever the window already shows, such as the alert
        // and its dimming view.
        insertSubview(view, 0);
    }
    // The did-callbacks wait until the views are swapped. In a visible window the order is old
    // will-disappear, new will-appear, swap, old did-disappear, new did-appear.
    if (visible && old) {
        old->endAppearanceTransition();
    }
    if (visible && root_) {
        root_->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    if (!isHidden()) {
        return;
    }
    setHidden(false);
    if (root_ && !root_->isVisible()) {
        // A callback may replace root_; the copy keeps this screen alive and makes sure the begin
        // and the end go to the same one.
        const auto root = root_;
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

void Window::makeKeyWindow() {
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(weak_from_this().lock()));
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::adoptScreenBounds() {
    setFrame(screenBounds());
    // A root view covered by a full-screen presentation has been taken out of the window and is
    // left alone here; dismissViewController() gives it a fresh frame when it returns.
    if (root_ && root_->viewIfLoaded() && root_->viewIfLoaded()->superview().get() == this) {
        root_->viewIfLoaded()->setFrame(contentFrame());
    }
    setNeedsLayout();
}

// ---- touches ------------------------------------------------------------------------------

Touch Window::makeTouch(TouchPhase phase, gfx::Point point) const {
    Touch touch;
    touch.phase = phase;
    touch.windowLocation = point;
    // For a new touch tracking_ is not active yet, so previous and current place are equal and the
    // first event shows no movement.
    touch.previousWindowLocation = tracking_.active ? tracking_.location : point;
    touch.tapCount = tracking_.tapCount;
    touch.view = tracking_.view;
    return touch;
}

void Window::collectRecognizers(View* hit) {
    tracking_.recognizers.clear();
    // Goes from the hit view outwards, so inner recognizers hear events before those of their
    // ancestors. Each is asked about the view actually hit, not the one it is attached to. With
    // nothing hit the list stays empty.
    for (View* view = hit; view; view = view->superview().get()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (recognizer->isEnabled() && recognizer->shouldReceiveTouch(*hit)) {
                recognizer->reset();
                tracking_.recognizers.push_back(recognizer);
            }
        }
    }
}

void Window::cancelViewTouchIfRecognized(const Touch& touch) {
    if (tracking_.viewCancelled) {
        return;
    }
    const bool recognized =
        std::any_of(tracking_.recognizers.begin(), tracking_.recognizers.end(),
                    [](const auto& r) { return r->hasRecognized() && r->cancelsTouchesInView(); });
    if (!recognized) {
        return;
    }
    tracking_.viewCancelled = true;
    // On the first finger's Began the view has heard nothing yet, so there is nothing to cancel;
    // touchDown() then leaves out its touchesBegan().
    if (auto view = tracking_.view.lock(); view && touch.phase != TouchPhase::Began) {
        Touch cancelled = touch;
        cancelled.phase = TouchPhase::Cancelled;
        view->touchesCancelled(cancelled);
    }
}

void Window::touchDown(gfx::Point point) {
    // A touch still active here never got its end; it is cancelled so that its view and
    // recognizers are not left waiting.
    if (tracking_.active) {
        cancelTouch();
    }
    const auto keep = weak_from_this().lock();
    // Pending layout is carried out first, so the hit test works with the frames as they should
    // now be.
    layoutIfNeeded();
    const double now = fnd::Clock::monotonic();
    const gfx::Point d = point - lastTouchUpLocation_;
    // Measured from where and when the last touch ended, limits included. After a release at (100,
    // 100), a touch 0.3 s later at (112, 116) is exactly 20 away and raises the tap count; 0.4 s
    // later it would start again at 1.
    const bool repeat = lastTouchUpTime_ >= 0 && now - lastTouchUpTime_ <= kMultipleTapInterval &&
                        std::hypot(d.x, d.y) <= kMultipleTapDistance;
    auto hit = hitTest(point);
    tracking_ = Tracking{};
    tracking_.view = hit;
    tracking_.tapCount = repeat ? lastTapCount_ + 1 : 1;
    collectRecognizers(hit.get());
    const Touch touch = makeTouch(TouchPhase::Began, point);
    tracking_.active = true;
    tracking_.location = point;
    // A copy, because a recognizer's callback may cancel the touch, which empties tracking_ during
    // the loop.
    const auto recognizers = tracking_.recognizers;
    for (const auto& recognizer : recognizers) {
        recognizer->touchesBegan(touch);
    }
    cancelViewTouchIfRecognized(touch);
    if (hit && !tracking_.viewCancelled) {
        hit->touchesBegan(touch);
    }
}

void Window::touchMoved(gfx::Point point) {
    if (!tracking_.active) {
        return;
    }
    const auto keep = weak_from_this().lock();
    // Built before the stored location changes, so that it carries the previous place as well as
    // the new one.
    const Touch touch = makeTouch(TouchPhase::Moved, point);
    tracking_.location = point;
    const auto recognizers = tracking_.recognizers;
    for (const auto& recognizer : recognizers) {
        recognizer->touchesMoved(touch);
    }
    cancelViewTouchIfRecognized(touch);
    if (auto view = tracking_.view.lock(); view && !tracking_.viewCancelled) {
        view->touchesMoved(touch);
    }
}

void Window::touchUp(gfx::Point point) {
    if (!tracking_.active) {
        return;
    }
    const auto keep = weak_from_this().lock();
    const Touch touch = makeTouch(TouchPhase::Ended, point);
    tracking_.location = point;
    const auto recognizers = tracking_.recognizers;
    for (const auto& recognizer : recognizers) {
        recognizer->touchesEnded(touch);
    }
    cancelViewTouchIfRecognized(touch);
    if (auto view = tracking_.view.lock(); view && !tracking_.viewCancelled) {
        view->touchesEnded(touch);
    }
    lastTouchUpTime_ = fnd::Clock::monotonic();
    lastTouchUpLocation_ = point;
    // Taken from the touch, not from tracking_, which a callback may have cleared by now.
    lastTapCount_ = touch.tapCount;
    finishTracking();
}

void Window::cancelTouch() {
    if (!tracking_.active) {
        return;
    }
    const auto keep = weak_from_this().lock();
    const Touch touch = makeTouch(TouchPhase::Cancelled, tracking_.location);
    const auto recognizers = tracking_.recognizers;
    for (const auto& recognizer : recognizers) {
        recognizer->touchesCancelled(touch);
    }
    if (auto view = tracking_.view.lock(); view && !tracking_.viewCancelled) {
        view->touchesCancelled(touch);
    }
    // With the count at zero, even a touch that passes as a repeat of the last release starts at 0
    // + 1 = 1.
    lastTapCount_ = 0;
    finishTracking();
}

void Window::secondTouchDown(gfx::Point point) {
    // A second finger counts only while the first is down, and a further one is ignored until the
    // second is lifted.
    if (!tracking_.active || tracking_.secondActive) {
        return;
    }
    tracking_.secondActive = true;
    tracking_.secondLocation = point;
    sendSecondTouch(TouchPhase::Began, point);
}

void Window::secondTouchMoved(gfx::Point point) {
    if (tracking_.active && tracking_.secondActive) {
        sendSecondTouch(TouchPhase::Moved, point);
    }
}

void Window::secondTouchUp(gfx::Point point) {
    if (tracking_.active && tracking_.secondActive) {
        sendSecondTouch(TouchPhase::Ended, point);
        tracking_.secondActive = false;
    }
}

void Window::sendSecondTouch(TouchPhase phase, gfx::Point point) {
    const auto keep = weak_from_this().lock();
    Touch touch;
    touch.phase = phase;
    touch.windowLocation = point;
    touch.previousWindowLocation = tracking_.secondLocation;
    touch.view = tracking_.view;
    touch.finger = 1;
    tracking_.secondLocation = point;
    const auto recognizers = tracking_.recognizers;
    for (const auto& recognizer : recognizers) {
        // The second finger reaches only recognizers that ask for it. The view gets no events from
        // it, but can lose its own touch if such a recognizer succeeds.
        if (!recognizer->followsSecondFinger()) {
            continue;
        }
        if (phase == TouchPhase::Began) {
            recognizer->touchesBegan(touch);
        } else if (phase == TouchPhase::Moved) {
            recognizer->touchesMoved(touch);
        } else {
            recognizer->touchesEnded(touch);
        }
    }
    cancelViewTouchIfRecognized(touch);
}

void Window::finishTracking() {
    for (const auto& recognizer : tracking_.recognizers) {
        recognizer->reset();
    }
    tracking_ = Tracking{};
}

// ---- alert panels --------------------------------------------------------------------------

void Window::showPanel(const std::shared_ptr<AlertPanel>& panel) {
    if (panel == panel_) {
        return;
    }
    removeSubviewIfPresent(panel_);
    panel_ = panel;
    // A null panel takes the alert down. The dimming view is only removed, not destroyed, and
    // serves the next alert.
    if (!panel_) {
        if (dimmingView_) {
            dimmingView_->removeFromSuperview();
        }
        return;
    }
    if (!dimmingView_) {
        dimmingView_ = fnd::make<View>(bounds());
        dimmingView_->setBackgroundColor(gfx::Color::withWhite(0, 0.4));
        dimmingView_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    }
    addSubview(dimmingView_);
    addSubview(panel_);
    setNeedsLayout();
}

void Window::layoutSubviews() {
    if (!panel_) {
        return;
    }
    // No null check is needed: showPanel() has made the dimming view by the time a panel is up,
    // and it is kept from then on.
    dimmingView_->setFrame(bounds());
    bringSubviewToFront(dimmingView_);
    bringSubviewToFront(panel_);
    panel_->setFrame(panel_->frameInWindow(bounds()));
}

void Window::didAddSubview(View& subview) {
    // Whatever arrives later, the alert stays on top.
    if (panel_ && &subview != panel_.get() && &subview != dimmingView_.get()) {
        // Only asks for layout; layoutSubviews() then raises the dimming view and after it the
        // panel, which keeps the two in order.
        setNeedsLayout();
    }
}

} // namespace ui
