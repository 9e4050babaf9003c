#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Device.h"
#include "platform/foundation/Passkey.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/InterfaceOrientationMask.h"

namespace ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class View;
class Window;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// A screen: a view (made on first use), the lifecycle around it, and its
// place among other screens (a navigation stack, a presentation).
//
// Appearance callbacks come in pairs and never twice in a row: will-appear,
// did-appear, will-disappear, did-disappear. A screen appears when it is
// pushed, presented, made a visible window's root or uncovered by a pop or
// dismissal, and disappears when it is popped, dismissed, replaced or
// covered by a push or a full-screen presentation. With animation the did-
// callbacks come after the transition's duration on the main loop's clock;
// without, at once.
//
// Parents, presenting and presented screens refer to one another: a
// screen owns its children and the screen it presents; the way back is not
// owned.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    explicit ViewController(fnd::Passkey);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string className() const;

    // ---- the view -----------------------------------------------------------------
    // Loads the view on first use: loadView(), then viewDidLoad().
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    void setView(std::shared_ptr<View> view);
    // Makes the view: the registered view of the interface file, if the
    // screen has one, or a plain view of the application frame.
    virtual void loadView();
    virtual void viewDidLoad();

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning();
    AppearanceState appearanceState() const { return appearanceState_; }
    // Appearing or appeared.
    bool isVisible() const;

    // ---- titles and bar items -----------------------------------------------------
    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    virtual void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // ---- containment --------------------------------------------------------------
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);
    // The nearest navigation controller among this screen and its ancestors.
    std::shared_ptr<NavigationController> navigationController() const;
    // The children that appear and disappear with this screen: by default
    // those whose views are loaded and inside this screen's view.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;

    // ---- presentation -------------------------------------------------------------
    // Presents `controller` over this screen's top ancestor, which must not be
    // presenting another screen already (one whose dismissal is still
    // animating is dismissed at once first). A full-screen presentation covers
    // the presenter (it disappears); a form or page sheet on a tablet shows
    // centred over a dimmed presenter, which stays. On a phone every style
    // is full screen. The completion runs once the presented screen has
    // appeared.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the screen this one presents, or else the presentation this
    // one (or an ancestor) is part of, with any screen presented above it.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    // Whether a presentation of this screen covers its presenter whole.
    bool presentsFullScreen() const;
    // Whether this screen, or the navigation it sits in, is presented over
    // another: such a screen closes by dismissal rather than by a pop.
    bool isModal() const;
    // Whether this screen's dismissal has begun and not yet ended (while it
    // animates away it is still the presenter's presented screen).
    bool isBeingDismissed() const { return beingDismissed_; }

    // ---- rotation -------------------------------------------------------------------
    virtual bool shouldAutorotate() const;
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    // The rule before system 6, asked instead when the system is older.
    virtual bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const;
    virtual void willRotateToInterfaceOrientation(fnd::InterfaceOrientation orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation);
    fnd::InterfaceOrientation interfaceOrientation() const;
    // Whether the screen lets the interface turn to `orientation`, by the
    // rule of the system version.
    bool allowsRotationTo(fnd::InterfaceOrientation orientation) const;

    // ---- interface files ------------------------------------------------------------
    // The interface file the screen was made from (InterfaceFileRegistry).
    const std::string& interfaceFileName() const { return interfaceFileName_; }
    void setInterfaceFileName(std::string name) { interfaceFileName_ = std::move(name); }

    // ---- appearance forwarding (containers) -----------------------------------------
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Runs `finish` at the end of a transition: now, or after `duration` on
    // the main loop's clock when animated (recording the animation). A new
    // transition first finishes the one still pending.
    void runTransition(bool animated, double duration, const std::string& label,
                       std::vector<std::weak_ptr<View>> views, std::function<void()> finish);
    void finishPendingTransition();
    // Puts the children in `order` (which holds exactly the children).
    void orderChildViewControllers(const std::vector<std::shared_ptr<ViewController>>& order);

private:
    ViewController* containmentRoot();
    void attachPresentedView(ViewController& presented);
    void detachPresentedView(ViewController& presented);
    // Where this screen's view stands in `window`: the window's content as
    // its root or a full-screen presentation, centred as a sheet.
    gfx::Rect frameInWindow(const Window& window) const;

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<View> dimmingView_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    bool beingDismissed_ = false;
    AppearanceState appearanceState_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    std::string interfaceFileName_;
    std::function<void()> pendingTransition_;
    unsigned long transitionToken_ = 0;
};

} // namespace ui
