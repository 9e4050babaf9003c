/*
 * Slides a centre navigation screen over a left and a right panel and keeps the panels' appearance
 * callbacks in step with it. One number, offset_, places the centre: positive uncovers the left
 * panel, negative the right, and layoutContainer turns it into frames. Requests by code, by a tap
 * or by the end of a drag go through setMenuState, which reveals and hides panels, moves the
 * centre and leaves a Transition that finishTransition later ends with the did-event and the
 * completion. A running drag moves offset_ directly. Replacing a screen or starting a drag first
 * calls finishTransition, to settle the earlier change.
 */
#include "platform/kit/SideMenuContainer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// A pan that only follows sideways drags, so that a table in a panel or on
// the centre screen still scrolls up and down, and only where the
// container's pan mode allows it to start.
class SideMenuPanRecognizer : public ui::PanGestureRecognizer {
public:
    using Filter = std::function<bool(const ui::View&)>;

    SideMenuPanRecognizer(fnd::Passkey key, Action action, Filter filter)
        : ui::PanGestureRecognizer(key, std::move(action)), filter_(std::move(filter)) {}

    std::string className() const override { return "SideMenuPanRecognizer"; }

    bool shouldReceiveTouch(const ui::View& hitView) const override {
        return isEnabled() && filter_ && filter_(hitView);
    }

    void touchesBegan(const ui::Touch& touch) override {
        down_ = touch.windowLocation;
        ui::PanGestureRecognizer::touchesBegan(touch);
    }

    // Judges the direction only while the gesture is undecided, so a drag that has started may
    // drift up or down. A move of 4 across and 12 down fails once its length reaches
    // kMinimumMovement; 12 across and 4 down, or an even 8 and 8, goes on to the base class.
    void touchesMoved(const ui::Touch& touch) override {
        if (state() == ui::GestureState::Possible) {
            const gfx::Point d = touch.windowLocation - down_;
            if (std::hypot(d.x, d.y) >= kMinimumMovement && std::abs(d.y) > std::abs(d.x)) {
                setState(ui::GestureState::Failed);
                return;
            }
        }
        ui::PanGestureRecognizer::touchesMoved(touch);
    }

private:
    Filter filter_;
    gfx::Point down_;
};

constexpr const char* kSideMenuAnimationLabel = "side menu";

} // namespace

// Three combinations occur: both false for a hidden panel, shown alone for one in view or
// appearing, and both true for one on its way out. Assigning Panel{} makes a panel hidden again.
struct SideMenuContainer::Panel {
    // The panel's view is in view and its screen has begun to appear.
    bool shown = false;
    // Its screen has begun to disappear; the view goes when the change ends.
    bool hiding = false;
};

struct SideMenuContainer::Transition {
    SideMenuState target;
    std::function<void()> completion;
};

SideMenuContainer::SideMenuContainer(fnd::Passkey key)
    : ui::ViewController(key), leftWidth_(defaultMenuWidth()), rightWidth_(defaultMenuWidth()),
      leftPanel_(std::make_unique<Panel>()), rightPanel_(std::make_unique<Panel>()) {}

// Defaulted here and not in the header because the unique_ptr members need Panel and Transition to
// be complete types when they are destroyed.
SideMenuContainer::~SideMenuContainer() = default;

std::shared_ptr<SideMenuContainer> SideMenuContainer::containerWithCenterViewController(
    std::shared_ptr<ui::NavigationController> center,
    std::shared_ptr<ui::ViewController> leftMenuViewController,
    std::shared_ptr<ui::ViewController> rightMenuViewController) {
    auto container = fnd::make<SideMenuContainer>();
    container->setCenterViewController(std::move(center));
    container->setLeftMenuViewController(std::move(leftMenuViewController));
    container->setRightMenuViewController(std::move(rightMenuViewController));
    return container;
}

std::shared_ptr<SideMenuContainer> SideMenuContainer::containerOf(const ui::ViewController& controller) {
    for (auto parent = controller.parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto container = std::dynamic_pointer_cast<SideMenuContainer>(parent)) {
            return container;
        }
    }
    return nullptr;
}

std::string SideMenuContainer::className() const {
    return "SideMenuContainer";
}

double SideMenuContainer::defaultMenuWidth() {
    return fnd::Device::isTablet() ? kTabletMenuWidth : kPhoneMenuWidth;
}

SideMenuContainer::Panel& SideMenuContainer::panel(Side side) {
    return side == Side::Left ? *leftPanel_ : *rightPanel_;
}

std::shared_ptr<ui::ViewController>& SideMenuContainer::controllerOf(Side side) {
    return side == Side::Left ? left_ : right_;
}

// ---- screens ----------------------------------------------------------------------------

void SideMenuContainer::setCenterViewController(std::shared_ptr<ui::NavigationController> center) {
    if (center == center_) {
        return;
    }
    // Keeps the container alive to the end of the method: finishTransition runs observers and a
    // completion, and these may drop its last owner.
    const auto protector = weak_from_this().lock();
    finishTransition();
    const bool visible = isVisible() && isViewLoaded();
    const auto old = center_;
    if (old) {
        if (visible) {
            old->beginAppearanceTransition(false, false);
        }
        if (auto oldView = old->viewIfLoaded()) {
            oldView->layer().setShadowOpacity(0);
            oldView->removeFromSuperview();
        }
        old->removeFromParentViewController();
        if (visible) {
            old->endAppearanceTransition();
        }
    }
    center_ = std::move(center);
    if (!center_) {
        return;
    }
    addChildViewController(center_);
    // offset_ is left as it was, so the new view lands where the old one stood, for instance 280
    // points aside over an open left panel. If the view is not loaded yet, loadView arranges the
    // screens later.
    if (isViewLoaded()) {
        arrangeViews();
        layoutContainer();
    }
    center_->didMoveToParentViewController(this);
    if (visible) {
        center_->beginAppearanceTransition(true, false);
        center_->endAppearanceTransition();
    }
}

void SideMenuContainer::setLeftMenuViewController(std::shared_ptr<ui::ViewController> controller) {
    replacePanel(Side::Left, std::move(controller));
}

void SideMenuContainer::setRightMenuViewController(std::shared_ptr<ui::ViewController> controller) {
    replacePanel(Side::Right, std::move(controller));
}

// Swaps the screen in one slot. The slot's Panel flags survive a change to another screen, so the
// replacement for an open panel is in view at once; an emptied slot gets them reset.
void SideMenuContainer::replacePanel(Side side, std::shared_ptr<ui::ViewController> controller) {
    auto& slot = controllerOf(side);
    if (controller == slot) {
        return;
    }
    const auto protector = weak_from_this().lock();
    finishTransition();
    const SideMenuState sideState =
        side == Side::Left ? SideMenuState::LeftMenuOpen : SideMenuState::RightMenuOpen;
    // During a drag a panel can be shown while state_ is still Closed, so the state alone would
    // miss it. The close comes before visible is read below, so that a removed screen does not get
    // a second disappearance.
    if (!controller && (state_ == sideState || panel(side).shown)) {
        closeAtOnce();
    }
    Panel& place = panel(side);
    const bool visible = isVisible() && place.shown;
    const auto old = slot;
    if (old) {
        if (visible) {
            old->beginAppearanceTransition(false, false);
        }
        if (auto oldView = old->viewIfLoaded()) {
            oldView->removeFromSuperview();
        }
        old->removeFromParentViewController();
        if (visible) {
            old->endAppearanceTransition();
        }
    }
    slot = std::move(controller);
    if (!slot) {
        place = Panel{};
        return;
    }
    addChildViewController(slot);
    if (isViewLoaded()) {
        arrangeViews();
        layoutContainer();
    }
    slot->didMoveToParentViewController(this);
    if (visible) {
        slot->beginAppearanceTransition(true, false);
        slot->endAppearanceTransition();
    }
}

// ---- the view ------------------------------------------------------------------------------

void SideMenuContainer::loadView() {
    // This controller holds the view, and the view holds the layout and gesture callbacks, so
    // these capture a weak pointer; a strong one would close a cycle and keep the container from
    // being destroyed.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto container = fnd::make<ui::ContainerView>(
        ui::Application::shared().applicationFrame(), [weak](ui::ContainerView&) {
            if (auto self = std::static_pointer_cast<SideMenuContainer>(weak.lock())) {
                self->layoutContainer();
            }
        });
    container->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                   ui::AutoresizingMask::FlexibleHeight);
    container->setClipsToBounds(true);
    container->setBackgroundColor(gfx::Color::blackColor());
    panRecognizer_ = fnd::make<SideMenuPanRecognizer>(
        [weak](ui::GestureRecognizer& recognizer) {
            if (auto self = std::static_pointer_cast<SideMenuContainer>(weak.lock())) {
                self->handlePan(static_cast<ui::PanGestureRecognizer&>(recognizer));
            }
        },
        [weak](const ui::View& hitView) {
            auto self = std::static_pointer_cast<SideMenuContainer>(weak.lock());
            return self && self->panMayStartOn(hitView);
        });
    container->addGestureRecognizer(panRecognizer_);
    setView(container);
    arrangeViews();
    layoutContainer();
}

// Back to front: the panels, the centre screen, the tap catcher, the views
// that reserve their area.
void SideMenuContainer::arrangeViews() {
    const auto container = viewIfLoaded();
    if (!container) {
        return;
    }
    // Each panel goes in at index 0, so when both are added in one pass the left one ends up below
    // the right.
    for (Side side : {Side::Right, Side::Left}) {
        if (const auto& controller = controllerOf(side)) {
            auto view = controller->view();
            if (view->superview() != container) {
                container->insertSubview(view, 0);
            }
            view->setAutoresizingMask(ui::AutoresizingMask::FlexibleHeight);
            view->setHidden(!panel(side).shown);
        }
    }
    if (center_) {
        auto view = center_->view();
        if (view->superview() != container) {
            container->addSubview(view);
        }
        container->bringSubviewToFront(view);
        applyShadow();
    }
    if (tapCatcher_ && tapCatcher_->superview() == container) {
        container->bringSubviewToFront(tapCatcher_);
    }
    keepReservedViewsInFront(*container);
}

// Views that others placed over the whole container and that keep their
// area to themselves (the advertising and its backing) stay in front of the
// centre screen: brought behind it, they would leave the strip the screen
// keeps free for them showing only its background.
void SideMenuContainer::keepReservedViewsInFront(ui::View& container) {
    // The loop walks a copy because bringSubviewToFront reorders the container's children. Going
    // in list order keeps the reserved views' order among themselves.
    const auto subviews = container.subviews();
    for (const auto& view : subviews) {
        if (view->reservesArea()) {
            container.bringSubviewToFront(view);
        }
    }
}

// Panels stand still at the container's edges while the centre moves. In a container 320 wide with
// panels of 280, the right panel starts at x 40; with offset_ at 280 the centre and the tap
// catcher start at x 280, which leaves 40 points of them in view.
void SideMenuContainer::layoutContainer() {
    const auto container = viewIfLoaded();
    if (!container) {
        return;
    }
    const gfx::Rect b = container->bounds();
    if (left_ && left_->viewIfLoaded()) {
        left_->viewIfLoaded()->setFrame({b.minX(), b.minY(), leftWidth_, b.height()});
        left_->viewIfLoaded()->setHidden(!leftPanel_->shown);
    }
    if (right_ && right_->viewIfLoaded()) {
        right_->viewIfLoaded()->setFrame({b.maxX() - rightWidth_, b.minY(), rightWidth_, b.height()});
        right_->viewIfLoaded()->setHidden(!rightPanel_->shown);
    }
    const gfx::Rect centerFrame{b.minX() + offset_, b.minY(), b.width(), b.height()};
    if (center_ && center_->viewIfLoaded()) {
        center_->viewIfLoaded()->setFrame(centerFrame);
        applyShadow();
    }
    if (tapCatcher_) {
        tapCatcher_->setFrame(centerFrame);
    }
}

// The shadow path is built from the view's bounds and goes stale when the size changes, so
// layoutContainer calls this after it sets the centre's frame. Disabling just sets the opacity to
// 0; enabling sets all the values again.
void SideMenuContainer::applyShadow() {
    const auto view = center_ ? center_->viewIfLoaded() : nullptr;
    if (!view) {
        return;
    }
    ui::Layer& layer = view->layer();
    if (!shadowEnabled_) {
        layer.setShadowOpacity(0);
        return;
    }
    layer.setShadowColor(shadowColor_);
    layer.setShadowOpacity(shadowOpacity_);
    layer.setShadowRadius(shadowRadius_);
    layer.setShadowOffset({0, 0});
    gfx::Path path;
    path.addRect(view->bounds());
    layer.setShadowPath(std::move(path));
}

// ---- look and behaviour -----------------------------------------------------------------

void SideMenuContainer::setMenuWidth(double width, bool animated) {
    applyWidths(width, width, animated);
}

void SideMenuContainer::setLeftMenuWidth(double width, bool animated) {
    applyWidths(width, rightWidth_, animated);
}

void SideMenuContainer::setRightMenuWidth(double width, bool animated) {
    applyWidths(leftWidth_, width, animated);
}

void SideMenuContainer::applyWidths(double left, double right, bool animated) {
    leftWidth_ = std::max(0.0, left);
    rightWidth_ = std::max(0.0, right);
    // During a drag state_ still holds the state from before it, so offsetFor(state_) would pull
    // the screen away from the finger; the current offset is fitted to the new limits instead.
    // Without a drag, an open left panel widened from 280 to 320 moves the centre to 320.
    const bool dragging = panRecognizer_ && panRecognizer_->hasRecognized();
    const double offset = dragging ? clampOffset(offset_) : offsetFor(state_);
    if (animated) {
        ui::View::animate(animationDuration_, ui::AnimationOptions{.label = kSideMenuAnimationLabel},
                          [this, offset] { moveCenterTo(offset); });
    } else {
        moveCenterTo(offset);
    }
}

void SideMenuContainer::setPanMode(SideMenuPanMode mode) {
    panMode_ = mode;
}

void SideMenuContainer::setMenuAnimationDuration(double seconds) {
    animationDuration_ = std::max(0.0, seconds);
}

void SideMenuContainer::setShadowEnabled(bool enabled) {
    shadowEnabled_ = enabled;
    applyShadow();
}

void SideMenuContainer::setShadowRadius(double radius) {
    shadowRadius_ = std::max(0.0, radius);
    applyShadow();
}

void SideMenuContainer::setShadowOpacity(double opacity) {
    shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
    applyShadow();
}

void SideMenuContainer::setShadowColor(const gfx::Color& color) {
    shadowColor_ = color;
    applyShadow();
}

// ---- rotation -------------------------------------------------------------------------------

bool SideMenuContainer::shouldAutorotate() const {
    return center_ ? center_->shouldAutorotate() : ui::ViewController::shouldAutorotate();
}

ui::InterfaceOrientationMask SideMenuContainer::supportedInterfaceOrientations() const {
    return center_ ? center_->supportedInterfaceOrientations()
                   : ui::ViewController::supportedInterfaceOrientations();
}

std::vector<std::shared_ptr<ui::ViewController>>
SideMenuContainer::childViewControllersForAppearance() const {
    // A panel on its way out is left out: its disappearance has already begun and
    // finishPanelTransitions will end it.
    std::vector<std::shared_ptr<ui::ViewController>> shown;
    if (center_) {
        shown.push_back(center_);
    }
    if (left_ && leftPanel_->shown && !leftPanel_->hiding) {
        shown.push_back(left_);
    }
    if (right_ && rightPanel_->shown && !rightPanel_->hiding) {
        shown.push_back(right_);
    }
    return shown;
}

// ---- state ------------------------------------------------------------------------------------

double SideMenuContainer::offsetFor(SideMenuState state) const {
    // The right side is negative because the centre moves left to uncover it: widths of 280 give
    // 280, -280 and 0. A side without a panel gives 0, so no empty area is uncovered.
    switch (state) {
    case SideMenuState::LeftMenuOpen:
        return left_ ? leftWidth_ : 0;
    case SideMenuState::RightMenuOpen:
        return right_ ? -rightWidth_ : 0;
    case SideMenuState::Closed:
        break;
    }
    return 0;
}

double SideMenuContainer::clampOffset(double offset) const {
    // A missing panel closes its direction: with just a left panel of 280 the range is 0 to 280,
    // so -50 becomes 0 and 300 becomes 280.
    return std::clamp(offset, right_ ? -rightWidth_ : 0.0, left_ ? leftWidth_ : 0.0);
}

bool SideMenuContainer::isAnimating() const {
    return static_cast<bool>(transition_);
}

void SideMenuContainer::toggleLeftSideMenu(std::function<void()> completion) {
    // state_ is the state last asked for, so a second toggle while the panel is still opening
    // closes it.
    setMenuState(state_ == SideMenuState::LeftMenuOpen ? SideMenuState::Closed : SideMenuState::LeftMenuOpen,
                 std::move(completion));
}

void SideMenuContainer::toggleRightSideMenu(std::function<void()> completion) {
    setMenuState(state_ == SideMenuState::RightMenuOpen ? SideMenuState::Closed
                                                        : SideMenuState::RightMenuOpen,
                 std::move(completion));
}

void SideMenuContainer::setMenuState(SideMenuState state, std::function<void()> completion) {
    const auto protector = weak_from_this().lock();
    finishTransition();
    const bool missingPanel = (state == SideMenuState::LeftMenuOpen && !left_) ||
                              (state == SideMenuState::RightMenuOpen && !right_);
    if (missingPanel) {
        if (completion) {
            ui::Animator::runAfter(0, std::move(completion));
        }
        return;
    }
    // Set before the event is posted, so an observer that reads menuState() sees the new state.
    state_ = state;
    postEvent(state == SideMenuState::Closed ? SideMenuEvent::MenuWillClose : SideMenuEvent::MenuWillOpen);
    if (transition_) {
        // An observer of the will-event asked for another change; that one stands.
        if (completion) {
            ui::Animator::runAfter(0, std::move(completion));
        }
        return;
    }
    const double to = offsetFor(state);
    // The panel's whole width takes the whole duration.
    const double width = to != 0 ? std::abs(to) : offset_ > 0 ? leftWidth_ : rightWidth_;
    // Keeps the speed the same over different distances. At 0.2 seconds and widths of 280, closing
    // from a drag at 70 takes 0.2 * 70 / 280 = 0.05 seconds, and going from the right panel to the
    // left, -280 to 280, takes 0.4. A width of 0 gives 0 instead of a division by zero.
    const double duration = width > 0 ? animationDuration_ * std::abs(to - offset_) / width : 0;
    revealPanelsFor(to);
    beginHidingPanelsFor(to);
    transition_ = std::make_unique<Transition>(Transition{state, std::move(completion)});
    updateTapCatcher();
    // finishTransition raises the token too, so the late callback of a change that was ended early
    // finds another number and does not end the change that followed.
    const unsigned long token = ++transitionToken_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animate(
        duration, ui::AnimationOptions{.label = kSideMenuAnimationLabel}, [this, to] { moveCenterTo(to); },
        [weak, token](bool) {
            auto self = std::static_pointer_cast<SideMenuContainer>(weak.lock());
            if (self && self->transitionToken_ == token) {
                self->finishTransition();
            }
        });
}

void SideMenuContainer::finishTransition() {
    if (!transition_) {
        return;
    }
    const auto protector = weak_from_this().lock();
    // Taken out of the member before observers and the completion run, so that one of them can
    // call setMenuState and start a new change, while this one's target and completion live on in
    // the local variable.
    const auto transition = std::move(transition_);
    ++transitionToken_;
    finishPanelTransitions();
    postEvent(transition->target == SideMenuState::Closed ? SideMenuEvent::MenuDidClose
                                                          : SideMenuEvent::MenuDidOpen);
    if (transition->completion) {
        transition->completion();
    }
}

// Goes through a whole close without animation: state, will-event, hiding, move, did-event. It
// creates no Transition, so isAnimating() stays false.
void SideMenuContainer::closeAtOnce() {
    finishTransition();
    state_ = SideMenuState::Closed;
    postEvent(SideMenuEvent::MenuWillClose);
    beginHidingPanelsFor(0);
    moveCenterTo(0);
    finishPanelTransitions();
    updateTapCatcher();
    postEvent(SideMenuEvent::MenuDidClose);
}

// An offset of 280 asks for the left panel, -280 for the right and 0 for neither. A panel already
// shown and staying is skipped, so the calls from each move of a drag do not begin its appearance
// again.
void SideMenuContainer::revealPanelsFor(double offset) {
    for (Side side : {Side::Left, Side::Right}) {
        const bool wanted = side == Side::Left ? offset > 0 : offset < 0;
        const auto& controller = controllerOf(side);
        Panel& place = panel(side);
        if (!wanted || !controller || (place.shown && !place.hiding)) {
            continue;
        }
        if (place.hiding) {
            // Back before it had gone: let its disappearance end, then appear again.
            place.hiding = false;
            controller->endAppearanceTransition();
        }
        // Set before the two calls below, which hide a panel's view unless this flag is set.
        place.shown = true;
        if (isViewLoaded()) {
            arrangeViews();
            layoutContainer();
        }
        if (isVisible()) {
            controller->beginAppearanceTransition(true, true);
        }
    }
}

void SideMenuContainer::beginHidingPanelsFor(double offset) {
    for (Side side : {Side::Left, Side::Right}) {
        const bool wanted = side == Side::Left ? offset > 0 : offset < 0;
        const auto& controller = controllerOf(side);
        Panel& place = panel(side);
        if (wanted || !controller || !place.shown || place.hiding) {
            continue;
        }
        // Only marks the panel: its view stays visible while the centre slides back over it.
        place.hiding = true;
        if (isVisible()) {
            // A panel uncovered by a drag and then let go is still appearing; that appearance is
            // ended first, so that begin and end calls stay in pairs.
            if (controller->appearanceState() == ui::AppearanceState::Appearing) {
                controller->endAppearanceTransition();
            }
            controller->beginAppearanceTransition(false, true);
        }
    }
}

// A drag that crosses the closed place hides the panel it leaves at once.
void SideMenuContainer::hidePanelsNotShownAt(double offset) {
    beginHidingPanelsFor(offset);
    for (Side side : {Side::Left, Side::Right}) {
        Panel& place = panel(side);
        if (place.hiding) {
            place = Panel{};
            if (const auto& controller = controllerOf(side)) {
                controller->endAppearanceTransition();
            }
        }
    }
    layoutContainer();
}

// Ends what revealPanelsFor and beginHidingPanelsFor began. A hiding panel's flags are cleared and
// its view hidden before its screen is told that it has gone.
void SideMenuContainer::finishPanelTransitions() {
    for (Side side : {Side::Left, Side::Right}) {
        Panel& place = panel(side);
        const auto controller = controllerOf(side);
        if (place.hiding) {
            place = Panel{};
            layoutContainer();
            if (controller) {
                controller->endAppearanceTransition();
            }
        } else if (place.shown && controller) {
            controller->endAppearanceTransition();
        }
    }
}

// The one place where offset_ is changed, so that the centre and the tap catcher move together.
// Inside an animation block offset_ already holds the final position.
void SideMenuContainer::moveCenterTo(double offset) {
    offset_ = offset;
    layoutContainer();
}

// Goes by state_, not offset_: the catcher is removed as soon as a close is asked for, and a drag
// from the closed place adds none until it ends in an open state. The view is kept for the next
// opening.
void SideMenuContainer::updateTapCatcher() {
    const auto container = viewIfLoaded();
    if (state_ == SideMenuState::Closed) {
        if (tapCatcher_) {
            tapCatcher_->removeFromSuperview();
        }
        return;
    }
    if (!container) {
        return;
    }
    if (!tapCatcher_) {
        tapCatcher_ = fnd::make<ui::View>();
        tapCatcher_->setAccessibilityLabel("side menu tap catcher");
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        tapCatcher_->addGestureRecognizer(fnd::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<SideMenuContainer>(weak.lock())) {
                self->setMenuState(SideMenuState::Closed);
            }
        }));
    }
    if (tapCatcher_->superview() != container) {
        container->addSubview(tapCatcher_);
    }
    arrangeViews();
    layoutContainer();
}

void SideMenuContainer::postEvent(SideMenuEvent event) {
    fnd::Notification notification;
    notification.name = kStateNotification;
    notification.sender = weak_from_this().lock();
    notification.userInfo = {{kEventTypeKey, static_cast<int>(event)}};
    fnd::NotificationCenter::defaultCenter().post(notification);
}

// ---- drags ------------------------------------------------------------------------------------

bool SideMenuContainer::panMayStartOn(const ui::View& hitView) const {
    const auto centerView = center_ ? center_->viewIfLoaded() : nullptr;
    // The tap catcher counts as the centre screen because it lies over it while a panel is open
    // and is then the view that gets hit.
    const bool onCenter = (centerView && hitView.isDescendantOfView(centerView.get())) ||
                          (tapCatcher_ && hitView.isDescendantOfView(tapCatcher_.get()));
    if (onCenter) {
        return hasPanMode(panMode_, SideMenuPanMode::CenterView);
    }
    for (const auto& controller : {left_, right_}) {
        const auto view = controller ? controller->viewIfLoaded() : nullptr;
        if (view && hitView.isDescendantOfView(view.get())) {
            return hasPanMode(panMode_, SideMenuPanMode::SideMenu);
        }
    }
    return false;
}

void SideMenuContainer::handlePan(ui::PanGestureRecognizer& pan) {
    const auto protector = weak_from_this().lock();
    switch (pan.state()) {
    case ui::GestureState::Began:
        // A running change is settled first. Its final offset was stored when it began, so the
        // drag starts from there and not from a place halfway.
        finishTransition();
        panStartOffset_ = offset_;
        [[fallthrough]];
    case ui::GestureState::Changed: {
        // The translation counts from the start of the drag, so it is added to the stored start;
        // adding it to offset_ would count earlier moves again.
        const double offset = clampOffset(panStartOffset_ + pan.translationInView(nullptr).x);
        // Hiding comes before revealing, so that a move across the closed place ends one panel
        // before the other appears: from 280, a translation of -300 gives -20, which hides the
        // left panel and uncovers the right.
        hidePanelsNotShownAt(offset);
        revealPanelsFor(offset);
        moveCenterTo(offset);
        break;
    }
    case ui::GestureState::Ended: {
        // More than half a panel's width opens it: with 280, an offset of 141 opens the left
        // panel, while 140 closes.
        SideMenuState target = SideMenuState::Closed;
        if (offset_ > leftWidth_ / 2) {
            target = SideMenuState::LeftMenuOpen;
        } else if (offset_ < -rightWidth_ / 2) {
            target = SideMenuState::RightMenuOpen;
        }
        setMenuState(target);
        break;
    }
    case ui::GestureState::Cancelled:
        // Goes back to state_, which the drag left untouched; the transition started here also
        // ends the appearances that the drag began.
        setMenuState(state_);
        break;
    case ui::GestureState::Possible:
    case ui::GestureState::Failed:
        break;
    }
}

} // namespace kit
