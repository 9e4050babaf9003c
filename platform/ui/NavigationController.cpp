/*
 * Keeps a stack of child controllers and shows the last one's view between a navigation bar and a
 * toolbar. Push, pop and replace each work out a new stack and pass it to changeStack(), which
 * alone updates parent links, bar items, appearance calls and the view hierarchy. shown_ remembers
 * the controller on display, and comparing it with the new top decides whether a transition is
 * needed. The constructor's root is held aside until first use, so the stack operations adopt or
 * drop it before they read the children. The stack can change before the view loads; loadView()
 * then builds from whatever is there.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

namespace ui {

NavigationController::NavigationController(fnd::Passkey key,
                                           std::shared_ptr<ViewController> rootViewController)
    : ViewController(key), initialRoot_(std::move(rootViewController)), bar_(fnd::make<NavigationBar>()),
      toolbar_(fnd::make<Toolbar>()) {}

NavigationController::~NavigationController() = default;

std::string NavigationController::className() const {
    return "NavigationController";
}

// Const because plain reads such as viewControllers() trigger it; hence the mutable member and the
// const cast.
void NavigationController::adoptInitialRoot() const {
    if (!initialRoot_) {
        return;
    }
    auto self = std::const_pointer_cast<NavigationController>(
        std::static_pointer_cast<const NavigationController>(weak_from_this().lock()));
    // No shared owner exists yet, or none any longer. The root stays where it is, so a later call
    // can try again.
    if (!self) {
        return;
    }
    // The member is emptied before the stack is set, because changeStack() comes back here through
    // refreshToolbarItems() and topViewController(), and must find nothing left to adopt.
    auto root = std::move(initialRoot_);
    initialRoot_.reset();
    self->setViewControllers({root}, false);
}

const std::vector<std::shared_ptr<ViewController>>& NavigationController::viewControllers() const {
    adoptInitialRoot();
    return childViewControllers();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

// Something presented by this controller itself wins and is returned as it is; otherwise the chain
// of presentations is followed from the top screen to its end.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto presented = presentedViewController()) {
        return presented;
    }
    if (top) {
        while (auto presented = top->presentedViewController()) {
            top = presented;
        }
    }
    return top;
}

// Only the top screen is reported; the covered ones are left out.
std::vector<std::shared_ptr<ViewController>> NavigationController::childViewControllersForAppearance() const {
    if (auto top = topViewController()) {
        return {top};
    }
    return {};
}

// ---- the container -----------------------------------------------------------------

void NavigationController::loadView() {
    adoptInitialRoot();
    // The container becomes this controller's view, so its layout callback holds the controller
    // weakly to avoid an ownership cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto container =
        fnd::make<ContainerView>(Application::shared().applicationFrame(), [weak](ContainerView&) {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
                self->layoutContainer();
            }
        });
    container->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    container->setClipsToBounds(true);
    // Set before the rest, because installBar() and layoutContainer() reach the container through
    // viewIfLoaded().
    setView(container);
    if (auto top = topViewController()) {
        container->addSubview(top->view());
        // Recorded so that the layoutContainer() call below finds this screen and gives its view
        // the content area.
        shown_ = top;
    }
    // The order of adding sets the stacking: screen view at the back, then the bar, then the
    // toolbar.
    installBar();
    container->addSubview(toolbar_);
    refreshBarItems();
    refreshToolbarItems();
    layoutContainer();
}

void NavigationController::installBar() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
            self->popViewController(true);
        }
    });
    if (auto container = viewIfLoaded()) {
        // Once the toolbar is in the container, a replacement bar must go beneath it to keep that
        // stacking; during loadView() the toolbar is not there yet and the bar is simply added.
        if (toolbar_->superview() == container) {
            container->insertSubviewBelow(bar_, toolbar_);
        } else {
            container->addSubview(bar_);
        }
    }
}

// Null and the current bar are ignored. The new bar takes over the frame, back action and items,
// but not the old bar's title attributes.
void NavigationController::setNavigationBar(std::shared_ptr<NavigationBar> bar) {
    if (!bar || bar == bar_) {
        return;
    }
    bar->setFrame(bar_->frame());
    bar_->removeFromSuperview();
    bar_ = std::move(bar);
    installBar();
    refreshBarItems();
    layoutContainer();
}

// Hidden bars take no room. In a 320 by 480 container with a bar 44 high and no toolbar, the area
// starts at y 44 and is 436 high. The height stops at zero when the bars need more than there is.
gfx::Rect NavigationController::contentFrame() const {
    const auto container = viewIfLoaded();
    if (!container) {
        return {};
    }
    const gfx::Rect b = container->bounds();
    const double top = barHidden_ ? 0 : bar_->frame().height();
    const double bottom = toolbarHidden_ ? 0 : toolbar_->frame().height();
    return {b.minX(), b.minY() + top, b.width(), std::max(0.0, b.height() - top - bottom)};
}

void NavigationController::layoutContainer() {
    const auto container = viewIfLoaded();
    if (!container) {
        return;
    }
    const gfx::Rect b = container->bounds();
    bar_->setHidden(barHidden_);
    // Both bars get their frames before contentFrame() is asked below, since it reads their
    // heights.
    bar_->setFrame({b.minX(), b.minY(), b.width(), NavigationBar::kHeight});
    toolbar_->setHidden(toolbarHidden_);
    toolbar_->setFrame({b.minX(), b.maxY() - Toolbar::kHeight, b.width(), Toolbar::kHeight});
    if (auto shown = shown_.lock(); shown && shown->viewIfLoaded()) {
        const auto view = shown->viewIfLoaded();
        if (framedView_.lock() != view || framedArea_ != contentFrame()) {
            frameShownView(*view);
        }
    }
}

void NavigationController::frameShownView(View& view) {
    // layoutContainer() compares against these two records; a frame given without updating them
    // would be given again at the next layout.
    framedArea_ = contentFrame();
    framedView_ = view.weak_from_this();
    view.setFrame(framedArea_);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) {
        return;
    }
    // Set before laying out, because layoutContainer() reads the flag both for the bar and for the
    // content area.
    barHidden_ = hidden;
    if (animated) {
        View::animate(0.2, AnimationOptions{.label = "navigation bar"}, [this] { layoutContainer(); });
    } else {
        layoutContainer();
    }
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    if (hidden == toolbarHidden_) {
        return;
    }
    toolbarHidden_ = hidden;
    if (animated) {
        View::animate(0.2, AnimationOptions{.label = "toolbar"}, [this] { layoutContainer(); });
    } else {
        layoutContainer();
    }
}

// Items go in stack order, root first, because the bar takes its title from the last and its back
// text from the one before.
void NavigationController::refreshBarItems() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& controller : childViewControllers()) {
        items.push_back(controller->navigationItem());
    }
    bar_->setItems(std::move(items));
}

// An empty stack clears the toolbar.
void NavigationController::refreshToolbarItems() {
    auto top = topViewController();
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

// ---- the stack -----------------------------------------------------------------------

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    adoptInitialRoot();
    if (!controller) {
        return;
    }
    auto stack = childViewControllers();
    // A controller may have only one parent, so one already in this stack, or held by any other
    // container, is refused and the stack stays as it was.
    if (std::find(stack.begin(), stack.end(), controller) != stack.end() ||
        controller->parentViewController()) {
        fnd::Log::warning("cannot push " + controller->className() + ": it is already on a navigation stack");
        return;
    }
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated, "push");
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    adoptInitialRoot();
    auto stack = childViewControllers();
    if (stack.size() < 2) {
        return nullptr;
    }
    // This reference keeps the screen alive for the caller once changeStack() has removed it from
    // the children.
    auto popped = stack.back();
    stack.pop_back();
    changeStack(std::move(stack), animated, "pop");
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    const auto& stack = viewControllers();
    if (stack.empty()) {
        return {};
    }
    return popToViewController(stack.front(), animated);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    adoptInitialRoot();
    auto stack = childViewControllers();
    auto at = std::find(stack.begin(), stack.end(), controller);
    // Either the controller is not on the stack or it is already on top; in both cases there is
    // nothing to pop. This also covers popToRootViewController() with only the root left.
    if (at == stack.end() || at + 1 == stack.end()) {
        return {};
    }
    // Popping to B in A, B, C, D returns C and D, lowest first, and leaves A and B.
    std::vector<std::shared_ptr<ViewController>> popped(at + 1, stack.end());
    stack.erase(at + 1, stack.end());
    changeStack(std::move(stack), animated, "pop");
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    // An explicit stack supersedes a root not yet adopted; if it were kept, the next read would
    // adopt it and replace the new stack.
    if (initialRoot_) {
        initialRoot_.reset();
    }
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& controller : controllers) {
        // Nulls, this controller itself and repeats are dropped, keeping the first occurrence: A,
        // null, B, A becomes A, B.
        if (controller && controller.get() != this &&
            std::find(stack.begin(), stack.end(), controller) == stack.end()) {
            stack.push_back(std::move(controller));
        }
    }
    changeStack(std::move(stack), animated, "replace");
}

// Brings children, bars and views in line with the wanted stack, which must hold no nulls or
// repeats. The label is passed on to the transition.
void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated,
                                       const char* label) {
    // Lifecycle and delegate calls below may drop the last outside reference to this controller;
    // this one keeps it alive until the method returns.
    const auto keep = weak_from_this().lock();
    // Comes before shown_ and the visibility are read, so that anything it changes is already
    // reflected in them.
    finishPendingTransition();
    const auto oldTop = shown_.lock();
    const bool visible = isVisible();

    // A copy, since the loop removes controllers from the very list it would otherwise be walking.
    const auto current = childViewControllers();
    for (const auto& controller : current) {
        if (std::find(stack.begin(), stack.end(), controller) == stack.end()) {
            controller->willMoveToParentViewController(nullptr);
            controller->removeFromParentViewController();
        }
    }
    for (const auto& controller : stack) {
        // Screens that stay on the stack are skipped and get no second round of parent callbacks.
        if (controller->parentViewController().get() != this) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(this);
        }
    }
    // Adding the newcomers does not by itself give the wanted order: going from A, B to C, A keeps
    // A and adds C, which must end up below it.
    orderChildViewControllers(stack);
    refreshBarItems();
    refreshToolbarItems();

    const auto newTop = stack.empty() ? nullptr : stack.back();
    // Only lower screens changed, as from A, B, C to B, C. The bar items are already refreshed,
    // and no view has to move.
    if (newTop == oldTop) {
        return;
    }
    shown_ = newTop;
    // Asking for the view loads it before the screen gets its first appearance call.
    if (newTop && isViewLoaded()) {
        newTop->view();
    }
    if (visible) {
        if (oldTop) {
            oldTop->beginAppearanceTransition(false, animated);
        }
        if (newTop) {
            newTop->beginAppearanceTransition(true, animated);
        }
    }
    if (auto d = delegate(); d && newTop) {
        d->navigationControllerWillShowViewController(*this, *newTop, animated);
    }
    std::vector<std::weak_ptr<View>> moved;
    if (auto container = viewIfLoaded()) {
        // The old view is taken out only if it is still in this container; it may have been moved
        // elsewhere.
        if (oldTop && oldTop->viewIfLoaded() && oldTop->viewIfLoaded()->superview() == container) {
            moved.push_back(oldTop->viewIfLoaded());
            oldTop->viewIfLoaded()->removeFromSuperview();
        }
        if (newTop) {
            auto view = newTop->view();
            frameShownView(*view);
            // Below the bar, and so below the toolbar too, which keeps both in front of the
            // screen.
            container->insertSubviewBelow(view, bar_);
            moved.push_back(view);
        }
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Nothing is animated while this controller is not visible. The completion holds both screens
    // strongly, so a popped one lives until its disappearance has ended, but holds the controller
    // weakly.
    runTransition(animated && visible, kTransitionDuration, label, std::move(moved),
                  [weak, oldTop, newTop, animated] {
                      auto self = std::static_pointer_cast<NavigationController>(weak.lock());
                      // Comes before the check for self, so the old screen's transition ends even
                      // when the controller is gone.
                      if (oldTop) {
                          oldTop->endAppearanceTransition();
                      }
                      if (!self) {
                          return;
                      }
                      // Uses the controller's state at the end of the transition, not the
                      // visibility noted at its start, since it may have changed meanwhile.
                      if (newTop && self->appearanceState() == AppearanceState::Appeared) {
                          newTop->endAppearanceTransition();
                      }
                      if (auto d = self->delegate(); d && newTop) {
                          d->navigationControllerDidShowViewController(*self, *newTop, animated);
                      }
                  });
}

} // namespace ui
