/*
 * Holds the application's state and passes each change on, first to the delegate and then, for
 * lifecycle events, as a notification. Lifecycle calls step through the states in order, so that
 * going to or from the background passes through Inactive. Windows are held weakly, while alert
 * panels are owned in a stack whose last entry is shown on the key window; changes to the stack or
 * the key window end in showTopPanel, which brings the two together. Rotation and memory warnings
 * walk the view controller trees of the known windows.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/Recording.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The screens that show now: each window's root, what it presents, and
// their children that appear with them.
void collectVisibleControllers(const std::shared_ptr<ViewController>& controller,
                               std::vector<std::shared_ptr<ViewController>>& out) {
    if (!controller) {
        return;
    }
    // Parents come before their children, and a presented controller comes after the whole tree
    // that presents it.
    out.push_back(controller);
    for (const auto& child : controller->childViewControllersForAppearance()) {
        collectVisibleControllers(child, out);
    }
    collectVisibleControllers(controller->presentedViewController(), out);
}

// Unlike the walk above, this takes every child, including those that do not appear now, since
// hidden screens can free memory too.
void collectAllControllers(const std::shared_ptr<ViewController>& controller,
                           std::vector<std::shared_ptr<ViewController>>& out) {
    if (!controller) {
        return;
    }
    out.push_back(controller);
    for (const auto& child : controller->childViewControllers()) {
        collectAllControllers(child, out);
    }
    collectAllControllers(controller->presentedViewController(), out);
}

} // namespace

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::postNotification(const char* name) {
    fnd::NotificationCenter::defaultCenter().post(name);
}

// ---- lifecycle ------------------------------------------------------------------------

bool Application::launch() {
    return launch(fnd::Value());
}

bool Application::launch(const fnd::Value& options) {
    // The local copy keeps the delegate alive through the call, even if the callback sets another
    // one. The other methods here do the same.
    const auto delegate = delegate_;
    // No delegate counts as a successful launch. An answer of false is only handed back: the
    // notification and the activation follow all the same.
    const bool launched =
        delegate ? delegate->applicationDidFinishLaunchingWithOptions(*this, options) : true;
    postNotification(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return launched;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) {
        return;
    }
    // From the background the delegate hears that the application enters the foreground before it
    // hears that it became active.
    if (state_ == ApplicationState::Background) {
        enterForeground();
    }
    // Set before anyone is told, so that callbacks read the new state and a repeated call from
    // within one returns at once.
    state_ = ApplicationState::Active;
    if (const auto delegate = delegate_) {
        delegate->applicationDidBecomeActive(*this);
    }
    postNotification(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (const auto delegate = delegate_) {
        delegate->applicationWillResignActive(*this);
    }
    postNotification(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) {
        return;
    }
    // Does nothing when already inactive. From Active the delegate hears of both steps, resigning
    // first.
    resignActive();
    state_ = ApplicationState::Background;
    if (const auto delegate = delegate_) {
        delegate->applicationDidEnterBackground(*this);
    }
    postNotification(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) {
        return;
    }
    // Stops at Inactive; becoming active is a separate step, which becomeActive adds when it calls
    // this.
    state_ = ApplicationState::Inactive;
    if (const auto delegate = delegate_) {
        delegate->applicationWillEnterForeground(*this);
    }
    postNotification(kApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    if (const auto delegate = delegate_) {
        delegate->applicationWillTerminate(*this);
    }
    postNotification(kApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    if (const auto delegate = delegate_) {
        delegate->applicationDidReceiveMemoryWarning(*this);
    }
    // The controllers are gathered in full, as owning pointers, before the first is told, so one
    // that drops a child or a presented screen in response does not upset the loop.
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const auto& window : windows()) {
        collectAllControllers(window->rootViewController(), controllers);
    }
    for (const auto& controller : controllers) {
        controller->didReceiveMemoryWarning();
    }
    postNotification(kApplicationDidReceiveMemoryWarningNotification);
}

// ---- URLs -------------------------------------------------------------------------------

bool Application::openURLFromApplication(const std::string& url, const std::string& sourceApplication) {
    const auto delegate = delegate_;
    if (!delegate) {
        fnd::Log::warning("no application delegate to open " + url);
        return false;
    }
    return delegate->applicationOpenURL(*this, url, sourceApplication);
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) {
        fnd::Log::info("no application opens " + url);
        return false;
    }
    // The answer does not depend on whether the address gets recorded.
    Recording::append(openedURLs_, url);
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    // A rule replaces the check for web addresses altogether, and setting an empty one brings that
    // check back.
    return canOpenRule_ ? canOpenRule_(url) : fnd::isWebAddress(url);
}

void Application::setCanOpenURLRule(std::function<bool(const std::string&)> rule) {
    canOpenRule_ = std::move(rule);
}

// ---- push notifications ------------------------------------------------------------------

void Application::receiveRemoteNotification(const fnd::Value& payload) {
    const auto delegate = delegate_;
    if (!delegate) {
        fnd::Log::warning("no application delegate for a push notification");
        return;
    }
    delegate->applicationDidReceiveRemoteNotification(*this, payload);
}

// ---- status bar and orientation -------------------------------------------------------------

void Application::setStatusBarHidden(bool hidden) {
    // Returning early keeps the windows from being fitted to the screen again when nothing
    // changed.
    if (hidden == statusBarHidden_) {
        return;
    }
    statusBarHidden_ = hidden;
    for (const auto& window : windows()) {
        window->adoptScreenBounds();
    }
}

void Application::setStatusBarStyle(StatusBarStyle style) {
    statusBarStyle_ = style;
    if (const auto window = keyWindow()) {
        window->setNeedsDisplay();
    }
}

gfx::Rect Application::applicationFrame() const {
    const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
    const double top = statusBarHeight();
    // On a screen of 320 by 480 with the bar showing this is 320 by 460 at y = 20; the height
    // never goes below 0.
    return {0, top, screen.width, std::max(0.0, screen.height - top)};
}

fnd::InterfaceOrientation Application::statusBarOrientation() const {
    return fnd::Device::statusBarOrientation();
}

bool Application::rotateTo(fnd::InterfaceOrientation orientation) {
    const fnd::InterfaceOrientation from = fnd::Device::statusBarOrientation();
    // Already being in the asked orientation counts as success, with nobody told; Unknown is
    // otherwise refused.
    if (orientation == from || orientation == fnd::InterfaceOrientation::Unknown) {
        return orientation == from;
    }
    auto window = keyWindow();
    std::shared_ptr<ViewController> top = window ? window->rootViewController() : nullptr;
    // Only the topmost presented controller of the key window has a say. Without a key window or a
    // root controller nothing stands in the way.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    if (top && !top->allowsRotationTo(orientation)) {
        return false;
    }
    constexpr double kRotationDuration = 0.3;
    // Gathered once, so that the controllers told before the turn are the same ones told after it,
    // even if a callback changes what is presented.
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const auto& each : windows()) {
        collectVisibleControllers(each->rootViewController(), controllers);
    }
    for (const auto& controller : controllers) {
        controller->willRotateToInterfaceOrientation(orientation, kRotationDuration);
    }
    // Must come before the windows adopt the screen's bounds, which are those of the turned
    // screen. Layout is then done at once, so the controllers find the new sizes when told that
    // the rotation is over.
    fnd::Device::setStatusBarOrientation(orientation);
    std::vector<std::weak_ptr<View>> turned;
    for (const auto& each : windows()) {
        each->adoptScreenBounds();
        each->layoutIfNeeded();
        turned.push_back(each);
    }
    // Makes isAnimating() hold for the 0.3 seconds, although the controllers are told of the end
    // right away.
    Animator::shared().record({"rotation", kRotationDuration, 0, std::move(turned), {}});
    for (const auto& controller : controllers) {
        controller->didRotateFromInterfaceOrientation(from);
    }
    // Carries the new orientation, whereas the controllers were just given the old one.
    fnd::NotificationCenter::defaultCenter().post(kApplicationDidChangeStatusBarOrientationNotification,
                                                  nullptr, {{"orientation", static_cast<int>(orientation)}});
    return true;
}

// ---- windows ---------------------------------------------------------------------------------

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
    // Windows that have gone are dropped from the list here; windows() merely passes over them. A
    // window already known keeps its place, and a null one clears the key window without touching
    // the others.
    std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    const bool known = std::any_of(windows_.begin(), windows_.end(),
                                   [&](const std::weak_ptr<Window>& w) { return w.lock() == window; });
    if (window && !known) {
        windows_.push_back(window);
    }
    showTopPanel();
}

// Hands out owning pointers in a list of its own, so callers can loop over it while callbacks add
// windows or let go of them.
std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> alive;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) {
            alive.push_back(window);
        }
    }
    return alive;
}

// ---- alerts ---------------------------------------------------------------------------------

std::shared_ptr<AlertPanel> Application::visibleAlertPanel() const {
    return panels_.empty() ? nullptr : panels_.back();
}

void Application::showAlertPanel(const std::shared_ptr<AlertPanel>& panel) {
    if (!panel) {
        return;
    }
    // A panel shown again moves to the top instead of being listed twice.
    std::erase(panels_, panel);
    panels_.push_back(panel);
    showTopPanel();
}

void Application::removeAlertPanel(const AlertPanel& panel) {
    // Holds the panel until the end of the method. The stack may be its last owner, and the
    // reference is still compared with each window's panel after the erase.
    const auto keep =
        std::static_pointer_cast<AlertPanel>(const_cast<AlertPanel&>(panel).weak_from_this().lock());
    std::erase_if(panels_, [&](const std::shared_ptr<AlertPanel>& p) { return p.get() == &panel; });
    // Looks at every window, since the key window may have changed after the panel was shown.
    for (const auto& window : windows()) {
        if (window->shownPanel().get() == &panel) {
            window->showPanel(nullptr);
        }
    }
    showTopPanel();
}

void Application::showTopPanel() {
    // With no panels left this passes null, which clears the window. With no key window the panels
    // wait in the stack until setKeyWindow calls this again.
    if (auto window = keyWindow()) {
        window->showPanel(visibleAlertPanel());
    }
}

void Application::resetForTests() {
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    openedURLs_.clear();
    canOpenRule_ = nullptr;
    badgeNumber_ = 0;
    networkActivity_ = false;
    idleTimerDisabled_ = false;
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    // Has to run before windows_ is cleared, as windows() reads that list.
    for (const auto& window : windows()) {
        window->showPanel(nullptr);
    }
    keyWindow_.reset();
    windows_.clear();
    panels_.clear();
}

} // namespace ui
