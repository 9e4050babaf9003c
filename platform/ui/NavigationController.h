#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class NavigationBar;
class NavigationControllerDelegate;
class Toolbar;

// A stack of screens with a navigation bar on top and an optional toolbar
// at the bottom. The top screen's view fills the space between them; the
// bar shows the top screen's navigation item, with a back button that pops
// it. Pushing covers the top screen (it disappears), popping uncovers the
// one below (it appears), when the navigation controller itself is visible.
class NavigationController : public ViewController {
public:
    explicit NavigationController(fnd::Passkey, std::shared_ptr<ViewController> rootViewController = nullptr);
    ~NavigationController() override;

    std::string className() const override;
    void loadView() override;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Pops the screens above `controller`; nothing when it is not on the stack.
    std::vector<std::shared_ptr<ViewController>>
    popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Replaces the whole stack.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const;
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A subclass of NavigationBar may be installed before the view loads.
    const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    void setNavigationBar(std::shared_ptr<NavigationBar> bar);
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    // Hidden until asked for.
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);
    // The toolbar shows the top screen's toolbar items.
    void refreshToolbarItems();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Where the top screen's view goes, in this controller's view. The
    // controller frames the view so when it shows the screen and whenever
    // this area changes (a turn, a bar shown or hidden), and otherwise
    // leaves the view's frame to the screen: a screen that narrows its view
    // (to leave room for a column at the edge) keeps it so.
    gfx::Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

    static constexpr double kTransitionDuration = 0.35;

private:
    // The root given to the constructor joins the stack at first use: a
    // screen cannot become another's child before both are shared.
    void adoptInitialRoot() const;
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated, const char* label);
    void installBar();
    void layoutContainer();
    // Gives the shown screen's view the content area.
    void frameShownView(View& view);
    void refreshBarItems();

    mutable std::shared_ptr<ViewController> initialRoot_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    // The screen whose view fills the content area now.
    std::weak_ptr<ViewController> shown_;
    // The view last given the content area, and that area.
    std::weak_ptr<View> framedView_;
    gfx::Rect framedArea_;
};

} // namespace ui
