/*
 * Drives a screen's life: the view is made on first demand, appearance changes pass from a screen
 * to its children, and one screen can be put over another. Presenting and dismissing follow one
 * path: find the host, begin the appearance changes, put views in place, then hand runTransition()
 * a closure that ends those changes. That closure runs at once or after the animation, and a host
 * holds at most one, so a new transition first completes the old. Each begin needs its end,
 * because a screen stays in Appearing or Disappearing until endAppearanceTransition() settles it.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/FreedPages.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceFileRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Goes both to the recorded animation and to the timer in runTransition(), so the did-callbacks
// come when the animation ends.
constexpr double kPresentationDuration = 0.4;
constexpr gfx::Size kFormSheetSize{540, 620};
constexpr double kPageSheetWidth = 768;

} // namespace

ViewController::ViewController(fnd::Passkey) {}

ViewController::~ViewController() {
    // A closed screen's views and pictures were freed with it.
    fnd::FreedPages::returnSoon();
}

std::string ViewController::className() const {
    return "ViewController";
}

// ---- the view -----------------------------------------------------------------------

std::shared_ptr<View> ViewController::view() {
    // A loadView() that asks for the view before making it gets nothing
    // rather than loading forever.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // An override of loadView() may leave no view behind. The qualified call then runs the
        // base version directly, which always makes one, so viewDidLoad() has a view to work with.
        if (!view_) {
            ViewController::loadView();
        }
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Calls neither loadView() nor viewDidLoad(). A view set before the first view() call therefore
// skips both, and setting null makes the next view() load again.
void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    // A named interface file for which the registry yields no view is not an error; the screen
    // falls through to the plain view below.
    if (!interfaceFileName_.empty()) {
        if (auto view = InterfaceFileRegistry::makeView(interfaceFileName_)) {
            view_ = std::move(view);
            return;
        }
    }
    view_ = fnd::make<View>(Application::shared().applicationFrame());
    view_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
}

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::didReceiveMemoryWarning() {}

// Disappearing counts as not visible. That lets beginAppearanceTransition() accept a new
// appearance while the screen is still on its way out, and ignore a second request to disappear.
bool ViewController::isVisible() const {
    return appearanceState_ == AppearanceState::Appearing || appearanceState_ == AppearanceState::Appeared;
}

// ---- titles and items -----------------------------------------------------------------

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
}

// The item is made from the title held at that moment; later titles reach it through setTitle(),
// which creates the item if need be.
std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = fnd::make<NavigationItem>(title_);
    }
    return navigationItem_;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    toolbarItems_ = std::move(items);
    // Only the top screen of a navigation stack has its toolbar on show, so a screen further down
    // just stores its items.
    if (auto navigation = navigationController();
        navigation && navigation->topViewController().get() == this) {
        navigation->refreshToolbarItems();
    }
}

// ---- containment ------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    return parent_.lock();
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Adding a screen to the parent it already has changes nothing, not even its place among the
    // children. Null and the screen itself are ignored too.
    if (!child || child.get() == this || child->parent_.lock().get() == this) {
        return;
    }
    // Leaving the old parent first keeps a screen in one children_ list at a time. The child hears
    // didMove with null from that removal, then willMove with this parent; didMove for the new
    // parent is not sent from here.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) {
        return;
    }
    // The parent's list may hold the last owning reference, so erasing from it could destroy this
    // screen before parent_ is reset and the callback has run.
    const auto keep = weak_from_this().lock();
    std::erase_if(parent->children_,
                  [this](const std::shared_ptr<ViewController>& c) { return c.get() == this; });
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(ViewController*) {}
void ViewController::didMoveToParentViewController(ViewController*) {}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search begins at the parent, so a navigation controller asking for itself gets an outer
    // one or null.
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent)) {
            return navigation;
        }
    }
    return nullptr;
}

void ViewController::orderChildViewControllers(const std::vector<std::shared_ptr<ViewController>>& order) {
    // Any other list is ignored: it could drop a child whose parent_ still points here, or take in
    // a screen whose parent_ does not.
    if (order.size() == children_.size() &&
        std::is_permutation(order.begin(), order.end(), children_.begin(), children_.end())) {
        children_ = order;
    }
}

std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    for (const auto& child : children_) {
        // Reads view_ directly on both sides, since calling view() would load a view merely to ask
        // whether it is on show.
        if (view_ && child->view_ && child->view_->isDescendantOfView(view_.get())) {
            shown.push_back(child);
        }
    }
    return shown;
}

// The result is a plain pointer that owns nothing, so presentViewController() takes a shared one
// from it before doing anything else.
ViewController* ViewController::containmentRoot() {
    ViewController* root = this;
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
        root = parent.get();
    }
    return root;
}

// ---- appearance ---------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // The callbacks run screen code that may drop the last outside reference to this screen; this
    // one lasts until the children have been told.
    const auto keep = weak_from_this().lock();
    if (appearing) {
        if (isVisible()) {
            return;
        }
        // Loading comes before the state change and viewWillAppear(), so viewDidLoad() has run by
        // the time the screen hears that it will appear.
        view();
        appearanceState_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isVisible()) {
            return;
        }
        appearanceState_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The list is taken after the screen's own callback, so a child whose view was put in place
    // during viewWillAppear() is included.
    for (const auto& child : childViewControllersForAppearance()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

// The state, not an argument, says which change is ending. A call without a begin does nothing,
// and if a change was reversed midway only the later direction gets its did-callback.
void ViewController::endAppearanceTransition() {
    const auto keep = weak_from_this().lock();
    if (appearanceState_ == AppearanceState::Appearing) {
        appearanceState_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearanceState_ == AppearanceState::Disappearing) {
        appearanceState_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    // Asks a copy, as callbacks may alter children_. It covers all children rather than those now
    // on show, so one whose view was taken out since the begin is settled too; a child already
    // settled returns at once.
    const auto children = children_;
    for (const auto& child : children) {
        child->endAppearanceTransition();
    }
}

void ViewController::runTransition(bool animated, double duration, const std::string& label,
                                   std::vector<std::weak_ptr<View>> views, std::function<void()> finish) {
    // The earlier transition must settle its states and links before the new one's closure takes
    // its slot, or its did-callbacks and completion would be lost.
    finishPendingTransition();
    if (!animated) {
        finish();
        return;
    }
    pendingTransition_ = std::move(finish);
    // Tells a late timer that its transition is over. Say one starts at 0 s with token 1 and
    // another at 0.2 s with token 2: the first is finished early, its timer at 0.4 s sees 2 and
    // does nothing, and the second ends at 0.6 s.
    const unsigned long token = ++transitionToken_;
    Animator::shared().record({label, duration, 0, std::move(views), {}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    Animator::runAfter(duration, [weak, token] {
        if (auto self = weak.lock(); self && self->transitionToken_ == token) {
            self->finishPendingTransition();
        }
    });
}

void ViewController::finishPendingTransition() {
    if (!pendingTransition_) {
        return;
    }
    // The slot is emptied before the call because finish() may start another transition or come
    // back here; the closure would otherwise run twice. Moving alone does not guarantee an empty
    // std::function, hence the explicit null.
    auto finish = std::move(pendingTransition_);
    pendingTransition_ = nullptr;
    finish();
}

// ---- presentation ---------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presenting_.lock();
}

bool ViewController::isModal() const {
    // Both directions of the link are checked: presenting_ must lead to a screen whose presented_
    // is this one.
    if (const auto presenting = presentingViewController();
        presenting && presenting->presentedViewController().get() == this) {
        return true;
    }
    const auto navigation = navigationController();
    const auto navigationPresenter = navigation ? navigation->presentingViewController() : nullptr;
    return navigationPresenter && navigationPresenter->presentedViewController() == navigation;
}

bool ViewController::presentsFullScreen() const {
    if (fnd::Device::idiom() != fnd::DeviceIdiom::Tablet) {
        return true;
    }
    // On a tablet CurrentContext is treated like FullScreen; only the two sheet styles leave the
    // presenter in view.
    return presentationStyle_ != ModalPresentationStyle::FormSheet &&
           presentationStyle_ != ModalPresentationStyle::PageSheet;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) {
        return;
    }
    const auto keep = weak_from_this().lock();
    const auto host = containmentRoot()->weak_from_this().lock();
    if (!host) {
        fnd::Log::warning("a screen that is not shared cannot present another");
        return;
    }
    // A dismissal still animating ends first: its screen is as good as gone.
    host->finishPendingTransition();
    // A refused presentation is logged and returns without running the completion, so callers
    // cannot count on it as a signal that the attempt is over.
    if (host->presented_) {
        fnd::Log::warning("cannot present " + controller->className() + " on " + host->className() +
                          ", which is already presenting " + host->presented_->className());
        return;
    }
    if (controller->presenting_.lock() || controller->parent_.lock() || controller == host) {
        fnd::Log::warning("cannot present " + controller->className() + ": it is already shown elsewhere");
        return;
    }
    host->presented_ = controller;
    // Must be set before attachPresentedView(): frameInWindow() gives a screen without a presenter
    // the whole content area, even if its style is a sheet.
    controller->presenting_ = host;
    const bool fullScreen = controller->presentsFullScreen();
    // Under a host that is not visible no will-callbacks are sent, and the transition below ends
    // at once even if animation was asked for.
    const bool visible = host->isVisible();
    controller->view();
    if (visible) {
        if (fullScreen) {
            host->beginAppearanceTransition(false, animated);
        }
        controller->beginAppearanceTransition(true, animated);
    }
    host->attachPresentedView(*controller);
    // The closure owns the host and is stored in it, which keeps both screens alive until it runs;
    // finishPendingTransition() moves it out and so breaks the cycle. The fullScreen value is
    // captured so that the end matches the begin even if the style changes meanwhile.
    host->runTransition(animated && visible, kPresentationDuration, "present", {controller->view_},
                        [host, controller, fullScreen, completion = std::move(completion)] {
                            if (fullScreen) {
                                host->endAppearanceTransition();
                                // Covered whole, the presenter leaves the window until it is uncovered.
                                if (host->view_ && controller->view_ && controller->view_->window() &&
                                    host->view_->window() == controller->view_->window()) {
                                    host->view_->removeFromSuperview();
                                }
                            }
                            controller->endAppearanceTransition();
                            if (completion) {
                                completion();
                            }
                        });
}

void ViewController::attachPresentedView(ViewController& presented) {
    // If the host's view is in no window, the screens stay linked but the presented view is not
    // inserted.
    auto window = view_ ? view_->window() : nullptr;
    if (!window) {
        return;
    }
    const auto presentedView = presented.view();
    std::shared_ptr<View> below = view_;
    presentedView->setFrame(presented.frameInWindow(*window));
    if (presented.presentsFullScreen()) {
        presentedView->setAutoresizingMask(AutoresizingMask::FlexibleWidth |
                                           AutoresizingMask::FlexibleHeight);
    } else {
        presentedView->setAutoresizingMask(
            AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin |
            AutoresizingMask::FlexibleTopMargin | AutoresizingMask::FlexibleBottomMargin);
        // Kept by the presented screen, not the host. Its presence later tells
        // dismissViewController() that the screen went up as a sheet.
        presented.dimmingView_ = fnd::make<View>(window->bounds());
        presented.dimmingView_->setBackgroundColor(gfx::Color::withWhite(0, 0.4));
        presented.dimmingView_->setAutoresizingMask(AutoresizingMask::FlexibleWidth |
                                                    AutoresizingMask::FlexibleHeight);
        window->insertSubviewAbove(presented.dimmingView_, below);
        below = presented.dimmingView_;
    }
    window->insertSubviewAbove(presentedView, below);
}

gfx::Rect ViewController::frameInWindow(const Window& window) const {
    const gfx::Rect content = window.contentFrame();
    if (!presenting_.lock() || presentsFullScreen()) {
        return content;
    }
    // With a content area of 1024 by 748 starting at y = 20, the centre is (512, 394). A form
    // sheet then stands at x = 512 - 270 = 242 and y = 394 - 310 = 84; a page sheet is 768 wide at
    // x = 128 and fills the height.
    const gfx::Size size = presentationStyle_ == ModalPresentationStyle::FormSheet
                               ? kFormSheetSize
                               : gfx::Size(std::min(kPageSheetWidth, content.width()), content.height());
    return {content.midX() - size.width / 2, content.midY() - size.height / 2, size.width, size.height};
}

void ViewController::detachPresentedView(ViewController& presented) {
    if (presented.view_) {
        presented.view_->removeFromSuperview();
    }
    if (presented.dimmingView_) {
        presented.dimmingView_->removeFromSuperview();
        presented.dimmingView_.reset();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    const auto keep = weak_from_this().lock();
    std::shared_ptr<ViewController> host;
    // The nearest match wins, going up from this screen. At each step a screen it presents is
    // preferred to the one presenting it, so a presenter closes what lies over it before it is
    // closed itself.
    for (auto vc = keep; vc; vc = vc->parent_.lock()) {
        if (vc->presented_) {
            host = vc;
            break;
        }
        if (auto presenter = vc->presenting_.lock()) {
            host = presenter;
            break;
        }
    }
    if (!host) {
        fnd::Log::warning("dismiss of " + className() + ": no presented screen to dismiss");
        return;
    }
    const auto presented = host->presented_;
    // Asking again while the screen animates away is ignored, and the second completion is not
    // run.
    if (presented->beingDismissed_) {
        return;
    }
    // A presentation still animating is completed first, so the screen has had its did-appear
    // before it hears that it will disappear.
    host->finishPendingTransition();
    // The search above stops at once at a screen that presents another, so this call deals with
    // the screen on top of the one being dismissed, and does so without animation.
    if (presented->presented_) {
        presented->dismissViewController(false);
    }
    presented->beingDismissed_ = true;
    // The style may have been changed since the screen was presented, so a dimming view left from
    // a sheet overrules what the style says now.
    const bool fullScreen = !presented->dimmingView_ && presented->presentsFullScreen();
    const bool visible = presented->isVisible();
    if (fullScreen && host->view_ && !host->view_->superview() && presented->view_) {
        if (auto container = presented->view_->superview()) {
            // Out of the window while covered, the view missed whatever the
            // window went through meanwhile (a rotation): it takes its place
            // in the window as it is now, before the host hears it appears.
            if (const auto window = presented->view_->window()) {
                host->view_->setFrame(host->frameInWindow(*window));
            }
            container->insertSubviewBelow(host->view_, presented->view_);
        }
    }
    if (visible) {
        presented->beginAppearanceTransition(false, animated);
        if (fullScreen) {
            host->beginAppearanceTransition(true, animated);
        }
    }
    host->runTransition(animated && visible, kPresentationDuration, "dismiss", {presented->view_},
                        [host, presented, fullScreen, completion = std::move(completion)] {
                            // The links are cleared only after the did-callbacks, which can still
                            // see the presenter and isBeingDismissed(). They are cleared before
                            // the completion, so that it can present another screen on the host
                            // straight away.
                            host->detachPresentedView(*presented);
                            presented->endAppearanceTransition();
                            if (fullScreen) {
                                host->endAppearanceTransition();
                            }
                            host->presented_.reset();
                            presented->presenting_.reset();
                            presented->beingDismissed_ = false;
                            if (completion) {
                                completion();
                            }
                        });
}

// ---- rotation -------------------------------------------------------------------------------------

bool ViewController::shouldAutorotate() const {
    return true;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    return fnd::Device::idiom() == fnd::DeviceIdiom::Tablet ? InterfaceOrientationMask::All
                                                            : InterfaceOrientationMask::AllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const {
    // Portrait alone is the default under the older rule, narrower than the mask above; a screen
    // that turns on both old and new systems has to override both.
    return orientation == fnd::InterfaceOrientation::Portrait;
}

void ViewController::willRotateToInterfaceOrientation(fnd::InterfaceOrientation, double) {}
void ViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation) {}

fnd::InterfaceOrientation ViewController::interfaceOrientation() const {
    return fnd::Device::statusBarOrientation();
}

bool ViewController::allowsRotationTo(fnd::InterfaceOrientation orientation) const {
    // One rule or the other is asked, never both: before version 6 the mask and shouldAutorotate()
    // have no say, and from 6 on both of them must agree.
    if (fnd::Device::systemMajorVersion() < 6) {
        return shouldAutorotateToInterfaceOrientation(orientation);
    }
    return shouldAutorotate() && supportsOrientation(supportedInterfaceOrientations(), orientation);
}

} // namespace ui
