#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Device.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

namespace ui {

class AlertPanel;
class ApplicationDelegate;
class Window;

enum class ApplicationState { Inactive, Active, Background };

// The status bar's looks, numbered as the phone platform numbers them. The
// black-opaque style draws as light content on the dark bars, as it does on
// the platform's newer systems.
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

// The running application: its lifecycle (driven by the host or by tests,
// told to the delegate and posted as notifications), its windows, the
// alerts it shows, the status bar and the addresses it opens.
//
// Other applications do not exist here: a URL opened "from another
// application" comes from openURLFromApplication(), and URLs this one opens
// are recorded (while ui::Recording is on), with canOpenURL() answered by a
// rule tests set.
//
// Main thread only.
class Application {
public:
    static Application& shared();

    // The delegate is owned: it lives as long as the application.
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- lifecycle -----------------------------------------------------------------
    // didFinishLaunching, then becomeActive().
    bool launch();
    bool launch(const fnd::Value& options);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();
    ApplicationState state() const { return state_; }

    // ---- URLs ------------------------------------------------------------------------
    // Another application opens `url` in this one; the delegate answers.
    bool openURLFromApplication(const std::string& url, const std::string& sourceApplication);
    // This application opens `url` elsewhere when canOpenURL(); recorded
    // while ui::Recording is on.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // Tests: which URLs can be opened (by default those of http and https).
    void setCanOpenURLRule(std::function<bool(const std::string&)> rule);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void clearOpenedURLs() { openedURLs_.clear(); }

    // ---- push notifications ------------------------------------------------------------
    // The push service delivers `payload` (a dictionary) to this application:
    // the host passes on what it is handed, tests call it directly. The
    // delegate is told; without one the payload is dropped with a warning.
    void receiveRemoteNotification(const fnd::Value& payload);

    // ---- appearance -----------------------------------------------------------------
    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { badgeNumber_ = number < 0 ? 0 : number; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    // How the status bar draws its text (the time) over the window's top:
    // dark by default, light in the other styles.
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);
    double statusBarHeight() const { return statusBarHidden_ ? 0 : kStatusBarHeight; }
    // The screen less the status bar, in the present orientation.
    gfx::Rect applicationFrame() const;

    // ---- orientation -------------------------------------------------------------------
    fnd::InterfaceOrientation statusBarOrientation() const;
    // The device turns: when the top screen allows it, the screens are told
    // (will rotate, then did rotate), the windows take the turned screen's
    // size and the orientation changes. Answers whether it turned.
    bool rotateTo(fnd::InterfaceOrientation orientation);

    // ---- windows ----------------------------------------------------------------------
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window);
    std::vector<std::shared_ptr<Window>> windows() const;

    // ---- alerts ----------------------------------------------------------------------
    // Alert views and action sheets being shown, the visible one last. A new
    // one goes on top; dismissing the top one shows the one below again.
    const std::vector<std::shared_ptr<AlertPanel>>& alertPanels() const { return panels_; }
    std::shared_ptr<AlertPanel> visibleAlertPanel() const;
    void showAlertPanel(const std::shared_ptr<AlertPanel>& panel);
    void removeAlertPanel(const AlertPanel& panel);

    // Tests: back to a fresh start (no delegate, windows, alerts, records).
    void resetForTests();

    static constexpr double kStatusBarHeight = 20;

private:
    Application() = default;
    void postNotification(const char* name);
    void showTopPanel();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::vector<std::string> openedURLs_;
    std::function<bool(const std::string&)> canOpenRule_;
    long badgeNumber_ = 0;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::vector<std::shared_ptr<AlertPanel>> panels_;
};

} // namespace ui
