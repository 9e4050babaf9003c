#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/kit/SideMenuTypes.h"
#include "platform/ui/ViewController.h"

namespace ui {
class NavigationController;
class PanGestureRecognizer;
class View;
} // namespace ui

namespace kit {

// The root screen that holds a centre navigation controller over a left and
// a right panel. Opening a panel slides the centre screen aside by the
// panel's width and uncovers the panel; closing slides it back. Panels open
// and close by code (setMenuState, the toggles: what bar buttons call), by
// a horizontal drag where the pan mode allows it, and a tap on the part of
// the centre screen still in view closes them.
//
// Every change is animated on the main loop's clock through ui::Animator
// (ending in its final state at once; the did-event and the completion come
// after the duration), and reported with kStateNotification, the container
// as its sender and {"eventType": SideMenuEvent} as user info: will-open or
// will-close when asked, did-open or did-close when done. A request always
// reports, even when the panels already stand as asked, so that a screen
// waiting for a close hears one. menuState() is the state asked for from the
// moment it is asked.
//
// A panel's screen appears (will, then did) each time its panel opens and
// disappears each time it closes, while the container itself is visible;
// the centre screen appears and disappears with the container.
//
// Main thread only.
class SideMenuContainer : public ui::ViewController {
public:
    explicit SideMenuContainer(fnd::Passkey);
    ~SideMenuContainer() override;

    static std::shared_ptr<SideMenuContainer>
    containerWithCenterViewController(std::shared_ptr<ui::NavigationController> center,
                                      std::shared_ptr<ui::ViewController> leftMenuViewController,
                                      std::shared_ptr<ui::ViewController> rightMenuViewController);

    // The nearest container among the ancestors of `controller` (the parent
    // of a centre navigation controller or of a panel's screen); null when
    // it is not inside one.
    static std::shared_ptr<SideMenuContainer> containerOf(const ui::ViewController& controller);

    static constexpr const char* kStateNotification = "SideMenuContainerStateEvent";
    static constexpr const char* kEventTypeKey = "eventType";

    std::string className() const override;

    // ---- screens ----------------------------------------------------------------------
    const std::shared_ptr<ui::NavigationController>& centerViewController() const { return center_; }
    // Takes the old centre's place and offset.
    void setCenterViewController(std::shared_ptr<ui::NavigationController> center);
    const std::shared_ptr<ui::ViewController>& leftMenuViewController() const { return left_; }
    const std::shared_ptr<ui::ViewController>& rightMenuViewController() const { return right_; }
    // Replaces the panel's screen; null removes the panel. Removing the panel
    // that is open closes it at once (will-close and did-close reported).
    void setLeftMenuViewController(std::shared_ptr<ui::ViewController> controller);
    void setRightMenuViewController(std::shared_ptr<ui::ViewController> controller);

    // ---- state --------------------------------------------------------------------------
    SideMenuState menuState() const { return state_; }
    // Opening a side that has no panel changes nothing but still runs the
    // completion. A request made while another is under way first finishes
    // that one (its did-event and completion).
    void setMenuState(SideMenuState state, std::function<void()> completion = {});
    void toggleLeftSideMenu(std::function<void()> completion = {});
    void toggleRightSideMenu(std::function<void()> completion = {});
    // Whether a change is under way (between its will- and did-event).
    bool isAnimating() const;

    // ---- look and behaviour ----------------------------------------------------------
    // 280 points on a phone, 320 on a tablet.
    static double defaultMenuWidth();
    double leftMenuWidth() const { return leftWidth_; }
    double rightMenuWidth() const { return rightWidth_; }
    // Both panels. An open panel follows at once, or inside an animation.
    void setMenuWidth(double width, bool animated = false);
    void setLeftMenuWidth(double width, bool animated = false);
    void setRightMenuWidth(double width, bool animated = false);

    SideMenuPanMode panMode() const { return panMode_; }
    void setPanMode(SideMenuPanMode mode);

    // How long a panel's full width takes; shorter distances take their share.
    double menuAnimationDuration() const { return animationDuration_; }
    void setMenuAnimationDuration(double seconds);

    // The shadow that the centre screen casts on the panels.
    bool isShadowEnabled() const { return shadowEnabled_; }
    void setShadowEnabled(bool enabled);
    void setShadowRadius(double radius);
    void setShadowOpacity(double opacity);
    void setShadowColor(const gfx::Color& color);

    // How far the centre screen stands from its closed place (positive: the
    // left panel shows).
    double centerOffset() const { return offset_; }

    // ---- ui::ViewController ---------------------------------------------------------------
    void loadView() override;
    std::vector<std::shared_ptr<ui::ViewController>> childViewControllersForAppearance() const override;
    // The centre screen decides.
    bool shouldAutorotate() const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    static constexpr double kDefaultAnimationDuration = 0.2;
    static constexpr double kPhoneMenuWidth = 280;
    static constexpr double kTabletMenuWidth = 320;

private:
    enum class Side { Left, Right };
    struct Transition;
    struct Panel;

    Panel& panel(Side side);
    std::shared_ptr<ui::ViewController>& controllerOf(Side side);
    void replacePanel(Side side, std::shared_ptr<ui::ViewController> controller);
    void applyWidths(double left, double right, bool animated);
    void arrangeViews();
    static void keepReservedViewsInFront(ui::View& container);
    void layoutContainer();
    void applyShadow();
    double offsetFor(SideMenuState state) const;
    double clampOffset(double offset) const;
    void revealPanelsFor(double offset);
    void beginHidingPanelsFor(double offset);
    void hidePanelsNotShownAt(double offset);
    void finishPanelTransitions();
    void moveCenterTo(double offset);
    void updateTapCatcher();
    void postEvent(SideMenuEvent event);
    void finishTransition();
    void closeAtOnce();

    // Drags.
    bool panMayStartOn(const ui::View& hitView) const;
    void handlePan(ui::PanGestureRecognizer& pan);

    std::shared_ptr<ui::NavigationController> center_;
    std::shared_ptr<ui::ViewController> left_;
    std::shared_ptr<ui::ViewController> right_;
    SideMenuState state_ = SideMenuState::Closed;
    double offset_ = 0;
    double leftWidth_;
    double rightWidth_;
    SideMenuPanMode panMode_ = SideMenuPanMode::Default;
    double animationDuration_ = kDefaultAnimationDuration;
    bool shadowEnabled_ = true;
    double shadowRadius_ = 10;
    double shadowOpacity_ = 0.75;
    gfx::Color shadowColor_ = gfx::Color::blackColor();
    std::unique_ptr<Panel> leftPanel_;
    std::unique_ptr<Panel> rightPanel_;
    std::shared_ptr<ui::PanGestureRecognizer> panRecognizer_;
    std::shared_ptr<ui::View> tapCatcher_;
    std::unique_ptr<Transition> transition_;
    unsigned long transitionToken_ = 0;
    double panStartOffset_ = 0;
};

} // namespace kit
