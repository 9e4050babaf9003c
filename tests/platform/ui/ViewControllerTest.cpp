/*
 * Exercises the screens of an app as they load, appear, cover and uncover one another, turn with
 * the device and hear from the application. Screens write their callbacks into a log owned by the
 * fixture; a test pushes, pops, presents or rotates, then compares that log with the exact
 * expected order. Taking the log empties it, so a comparison covers the steps since the last take,
 * and many tests take it once after setup to drop the setup's entries. Unanimated changes have
 * reported everything by the time the call returns, while animated ones report their second half
 * after the test advances time. The device idiom, the interface file registry, freed page
 * returning and the application are shared state, so some tests set or undo them explicitly.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/foundation/FreedPages.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InterfaceFileRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;
using ui::NavigationController;
using ui::ViewController;
using velmora::test::EventLog;

namespace view_controller_test {

// Logs its lifecycle under its own name, which lets several screens share one log and shows how
// their callbacks interleave. The log is held by reference and must outlive the screen.
class Screen : public ViewController {
public:
    // The parameter has been moved from by the time the body runs, so the title is taken from the
    // member. That title is what a back button leading to this screen shows.
    Screen(fnd::Passkey key, std::string name, EventLog& log)
        : ViewController(key), name_(std::move(name)), log_(log) {
        setTitle(name_);
    }
    std::string className() const override { return "Screen"; }
    // The label's text, such as "A content" for screen A, is how the driver tells whose view is on
    // screen. Calling view() here relies on the view already existing, or it would start a second
    // load.
    void viewDidLoad() override {
        log_.push_back(name_ + " load");
        auto label = fnd::make<ui::Label>(Rect(10, 10, 200, 30));
        label->setText(name_ + " content");
        view()->addSubview(label);
    }
    // The animated flag is ignored in these four callbacks, so an animated and an unanimated
    // change leave the same entries and differ only in when they arrive.
    void viewWillAppear(bool) override { log_.push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }
    // The orientations are dropped too; the tests check that the two calls come in pairs and in
    // order, not what they carry.
    void willRotateToInterfaceOrientation(fnd::InterfaceOrientation, double) override {
        log_.push_back(name_ + " will rotate");
    }
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation) override {
        log_.push_back(name_ + " did rotate");
    }

private:
    std::string name_;
    EventLog& log_;
};

class ViewControllerTest : public velmora::test::UiTest {
protected:
    // Hands the fixture's own log to the screen, so entries from different screens land in one
    // sequence.
    std::shared_ptr<Screen> screen(const std::string& name) { return fnd::make<Screen>(name, log); }
    // A visible window whose root is a navigation controller holding `root`.
    std::shared_ptr<NavigationController> showNavigation(std::shared_ptr<ViewController> root) {
        // The window goes into the fixture's member, which keeps it and its navigation controller
        // alive after a test drops its own pointers. A second call replaces the window held from
        // the first.
        auto navigation = fnd::make<NavigationController>(std::move(root));
        window = showWindow(navigation);
        return navigation;
    }
    // Returns the entries so far and leaves an empty log behind in one step. A test that expects
    // silence afterwards can therefore check log.empty() directly.
    EventLog takeLog() { return std::exchange(log, {}); }

    EventLog log;
    // Declared after the log and so destroyed before it: screens that the window still holds can
    // refer to a live log while they go away.
    std::shared_ptr<ui::Window> window;
};

// No window is involved: asking for the view is enough to load it, and asking again must return
// the same object without a second "A load".
TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    auto view = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(takeLog(), (EventLog{"A load"}));
    // With no container to size it, the view gets the application's frame.
    EXPECT_EQ(view->frame(), ui::Application::shared().applicationFrame());
}

// Covers the full order of an unanimated push and pop, along with the parent links that are set on
// the way in and cleared on the way out.
TEST_F(ViewControllerTest, PushAndPopWithoutAnimationCoverAndUncover) {
    auto a = screen("A");
    auto navigation = showNavigation(a);
    EXPECT_EQ(takeLog(), (EventLog{"A load", "A will appear", "A did appear"}));

    auto b = screen("B");
    // The new view loads before anyone is told of the change. Then both "will" calls come, the
    // leaving screen first, and after them both "did" calls in the same order.
    navigation->pushViewController(b, false);
    EXPECT_EQ(takeLog(),
              (EventLog{"B load", "A will disappear", "B will appear", "A did disappear", "B did appear"}));
    EXPECT_EQ(b->navigationController(), navigation);
    EXPECT_EQ(b->parentViewController(), navigation);

    // The order mirrors the push, but without a load entry: A's view stayed loaded while it was
    // covered.
    EXPECT_EQ(navigation->popViewController(false), b);
    EXPECT_EQ(takeLog(), (EventLog{"B will disappear", "A will appear", "B did disappear", "A did appear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    // With one screen left, a pop returns null and must not send any appearance calls either.
    EXPECT_EQ(navigation->popViewController(false), nullptr) << "the root stays";
    EXPECT_TRUE(log.empty());
}

// Checks that pages are handed back in one later turn of the loop, however many screens close
// together, and not at all once returning is switched off.
TEST_F(ViewControllerTest, ClosedScreensHandTheirFreedPagesBackOnceThroughTheLoop) {
    auto& loop = fnd::MainLoop::main();
    fnd::FreedPages::returnThroughLoop(loop);
    // Returning is process-wide state. The guard switches it off on every way out of the test, so
    // it does not carry over into the next one.
    const auto stop = fnd::ScopeGuard([] { fnd::FreedPages::stopReturning(); });
    auto navigation = showNavigation(screen("A"));
    navigation->pushViewController(screen("B"), false);
    navigation->pushViewController(screen("C"), false);
    // Work queued during setup has to run first, or a return caused by it would be counted against
    // the pop below.
    loop.pumpUntilIdle();
    const int before = fnd::FreedPages::returnsSoFar();

    // Closes B and C in one call. The count must stand still until the loop runs, then rise by
    // exactly one.
    navigation->popToRootViewController(false);
    EXPECT_EQ(fnd::FreedPages::returnsSoFar(), before) << "not while the screens are still being released";
    loop.pumpUntilIdle();
    EXPECT_EQ(fnd::FreedPages::returnsSoFar(), before + 1) << "two closed screens, one return";

    // With returning off, D is closed just as B and C were, yet the count stays at before + 1 even
    // after the loop has gone idle.
    fnd::FreedPages::stopReturning();
    navigation->pushViewController(screen("D"), false);
    navigation->popViewController(false);
    loop.pumpUntilIdle();
    EXPECT_EQ(fnd::FreedPages::returnsSoFar(), before + 1) << "only the host turns returning on";
}

// Splits an animated push at its end: loading and the "will" calls happen at once, the "did" calls
// when the transition is over.
TEST_F(ViewControllerTest, AnimatedPushCompletesAfterTheTransition) {
    auto navigation = showNavigation(screen("A"));
    takeLog();
    navigation->pushViewController(screen("B"), true);
    EXPECT_EQ(takeLog(), (EventLog{"B load", "A will disappear", "B will appear"}));
    // Stops 0.01 short of the end, where nothing more may have been logged. The next step of 0.02
    // lands 0.01 past it, so the two checks bracket the moment of completion.
    advance(NavigationController::kTransitionDuration - 0.01);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    EXPECT_EQ(takeLog(), (EventLog{"A did disappear", "B did appear"}));
    // The animator keeps a record of the animations it ran, and the newest one must be the push.
    const auto records = ui::Animator::shared().records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().label, "push");
}

// Two animated pushes follow each other with no time between. The first is completed on the spot,
// so B gets its "did appear" before it is told that it will disappear.
TEST_F(ViewControllerTest, ANewTransitionFinishesThePendingOneFirst) {
    auto navigation = showNavigation(screen("A"));
    takeLog();
    navigation->pushViewController(screen("B"), true);
    navigation->pushViewController(screen("C"), true);
    // A's and B's "did" calls come before "C load": the pending transition is settled before the
    // new screen is touched. C's own "did appear" still waits for time to pass.
    EXPECT_EQ(takeLog(), (EventLog{"B load", "A will disappear", "B will appear", "A did disappear",
                                   "B did appear", "C load", "B will disappear", "C will appear"}));
    advance(1);
    EXPECT_EQ(takeLog(), (EventLog{"B did disappear", "C did appear"}));
}

// A stack outside a window changes its contents silently. Once it is shown, the top screen alone
// loads and appears, and the covered root has still not loaded its view.
TEST_F(ViewControllerTest, PushingOntoAnInvisibleStackTellsNobody) {
    auto a = screen("A");
    auto navigation = fnd::make<NavigationController>(a);
    navigation->pushViewController(screen("B"), false);
    EXPECT_TRUE(log.empty());
    showWindow(navigation);
    EXPECT_EQ(takeLog(), (EventLog{"B load", "B will appear", "B did appear"}));
    EXPECT_FALSE(a->isViewLoaded());
}

// Runs the stack through its operations with unanimated changes, so the results can be read right
// after each call. The local pointers keep popped screens alive for pushing again.
TEST_F(ViewControllerTest, StackOperations) {
    auto a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    auto navigation = showNavigation(a);
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    navigation->pushViewController(d, false);
    // At this point c lies under d. Pushing it again must neither duplicate it nor move the stack
    // back to it, so the count stays at 4.
    navigation->pushViewController(c, false);
    EXPECT_EQ(navigation->viewControllers().size(), 4u)
        << "a screen already on the stack is not pushed again";

    // The removed screens come back in stack order, lowest first: from a, b, c, d down to b gives
    // c, d.
    EXPECT_EQ(navigation->popToViewController(b, false),
              (std::vector<std::shared_ptr<ViewController>>{c, d}));
    EXPECT_EQ(navigation->topViewController(), b);
    // A target that is not on the stack removes nothing; the empty result tells the caller so.
    EXPECT_TRUE(navigation->popToViewController(screen("stranger"), false).empty());

    navigation->pushViewController(c, false);
    EXPECT_EQ(navigation->popToRootViewController(false),
              (std::vector<std::shared_ptr<ViewController>>{b, c}));
    EXPECT_EQ(navigation->topViewController(), a);

    takeLog();
    // Replaces the whole stack a with c, d. Only the old top and the new top hear about it: c
    // lands below d and stays silent, and D has no load entry because its view was loaded when it
    // was pushed earlier.
    navigation->setViewControllers({c, d});
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{c, d}));
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(takeLog(), (EventLog{"A will disappear", "D will appear", "A did disappear", "D did appear"}));
    // The bar holds one item for each screen on the stack, so it has to be rebuilt along with it.
    EXPECT_EQ(navigation->navigationBar()->items().size(), 2u);
}

// The covered screen's view leaves the window altogether, which is why the driver cannot find its
// text.
TEST_F(ViewControllerTest, OnlyTheTopScreensViewIsInTheWindow) {
    auto navigation = showNavigation(screen("A"));
    navigation->pushViewController(screen("B"), false);
    ui::Driver driver;
    EXPECT_TRUE(driver.findByText("B content"));
    EXPECT_FALSE(driver.findByText("A content"));
    // The label's superview is B's own view, so this compares the frame the container gave that
    // view.
    EXPECT_EQ(driver.findByText("B content")->superview()->frame(), navigation->contentFrame());
}

// The back button describes where it leads. Its text comes from the screen below the top one,
// while the title comes from the top screen.
TEST_F(ViewControllerTest, BackButtonIsTitledAfterThePreviousScreenAndPops) {
    auto a = screen("Spots");
    auto navigation = showNavigation(a);
    auto b = screen("Tarifa");
    navigation->pushViewController(b, false);
    ui::Driver driver;
    const auto bar = navigation->navigationBar();
    // The bar's subviews are brought up to date in a layout pass, so one is run before they are
    // read.
    driver.layout();
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->currentTitle(), "Spots");
    EXPECT_EQ(bar->titleLabel()->text(), "Tarifa");

    // The item is changed while it is on show; the bar must pick up the new title without another
    // push.
    b->navigationItem()->setTitle("Tarifa, Spain");
    driver.layout();
    EXPECT_EQ(bar->titleLabel()->text(), "Tarifa, Spain") << "the bar follows its item";

    // The custom back item is set on a, the screen to return to, and not on b, which displays it.
    // It takes the place of a's title on the button.
    a->navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::withTitle("List", ui::BarButtonItemStyle::Plain));
    driver.layout();
    EXPECT_EQ(bar->backButton()->currentTitle(), "List");

    takeLog();
    // Goes through the button instead of calling pop. Time is advanced before the log is read so
    // that both "did" calls are in, even if the pop is animated.
    EXPECT_TRUE(driver.tapBackButton());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(takeLog(), (EventLog{"Tarifa will disappear", "Spots will appear", "Tarifa did disappear",
                                   "Spots did appear"}));
}

// Taps reach the actions through the bar's real views, found by the system items' titles. The
// counters show that each tap runs its own action once.
TEST_F(ViewControllerTest, BarButtonItemsAppearInTheBarAndRunTheirActions) {
    auto a = screen("A");
    int saves = 0, refreshes = 0;
    a->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Save, [&](ui::BarButtonItem&) { ++saves; }));
    a->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Refresh, [&](ui::BarButtonItem&) { ++refreshes; }));
    auto navigation = showNavigation(a);
    ui::Driver driver;
    EXPECT_TRUE(driver.tapBarButton("Save"));
    EXPECT_TRUE(driver.tapBarButton("Refresh"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshes, 1);

    a->navigationItem()->rightBarButtonItem()->setEnabled(false);
    // The return value is left unchecked on purpose of the test's focus: what matters is that a
    // disabled item does not run its action, so the count stays at 1.
    driver.tapBarButton("Save");
    EXPECT_EQ(saves, 1);

    a->navigationItem()->setHidesBackButton(true);
    navigation->pushViewController(screen("B"), false);
    // By now B is on top, so giving the covered screen toolbar items must not change what the
    // toolbar holds.
    a->setToolbarItems({ui::BarButtonItem::flexibleSpace()});
    EXPECT_TRUE(navigation->toolbar()->items().empty()) << "only the top screen's items show";
}

// A screen's toolbar items alone do not bring the toolbar up; the navigation controller must be
// told to show it.
TEST_F(ViewControllerTest, ToolbarShowsTheTopScreensItemsWhenAskedFor) {
    auto a = screen("A");
    int stops = 0;
    auto stop = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Stop, [&](auto&) { ++stops; });
    a->setToolbarItems({ui::BarButtonItem::flexibleSpace(), stop});
    auto navigation = showNavigation(a);
    ui::Driver driver;
    // While the toolbar is hidden its button cannot be tapped, although the item is already set
    // and enabled.
    EXPECT_FALSE(driver.tapBarButton("Stop")) << "the toolbar starts hidden";
    navigation->setToolbarHidden(false);
    EXPECT_TRUE(driver.tapBarButton("Stop"));
    EXPECT_EQ(stops, 1);
    // The stop item is last in the list, so its view is the last one. It must end 6 points before
    // the toolbar's right edge, the space in front of it having taken up the rest.
    const auto stopView = navigation->toolbar()->itemViews().back();
    EXPECT_NEAR(stopView->frame().maxX(), navigation->toolbar()->bounds().maxX() - 6, 0.01)
        << "the flexible space pushes the button to the right";
    // The navigation bar and the shown toolbar together take 88 points of the window's content
    // height, and the screen gets what is left between them.
    EXPECT_EQ(navigation->contentFrame().height(), window->contentFrame().height() - 88);
}

// Follows one full-screen modal from presentation to dismissal and checks the log, the links
// between the controllers, the completion handlers and what is really on screen.
TEST_F(ViewControllerTest, FullScreenPresentationCoversAndDismissalUncovers) {
    auto a = screen("A");
    auto root = showNavigation(a);
    takeLog();
    auto modal = screen("M");
    bool presented = false;
    // The call is made on a, but a sits inside a navigation controller, so the outermost ancestor
    // becomes the presenter and both links are set on it at once.
    a->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_EQ(modal->presentingViewController(), root) << "the top ancestor presents";
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(takeLog(), (EventLog{"M load", "A will disappear", "M will appear"}));
    // The completion belongs to the end of the transition, together with the "did" calls, not to
    // the moment of the call.
    EXPECT_FALSE(presented);
    advance(0.5);
    EXPECT_EQ(takeLog(), (EventLog{"A did disappear", "M did appear"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->visibleViewController(), modal);

    ui::Driver driver;
    EXPECT_TRUE(driver.findByText("M content"));
    EXPECT_FALSE(driver.findByText("A content")) << "a covered screen is not on screen";

    bool dismissed = false;
    // The presented screen may dismiss itself. Without animation the completion has run and both
    // links are cleared by the time the call returns.
    modal->dismissViewController(false, [&] { dismissed = true; });
    EXPECT_EQ(takeLog(), (EventLog{"M will disappear", "A will appear", "M did disappear", "A did appear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_TRUE(driver.findByText("A content"));
    EXPECT_FALSE(driver.findByText("M content"));
}

// The same sheet behaves in two ways. On a tablet it floats above the presenter, which therefore
// gets no disappear calls; on a phone it covers the screen like a full-screen modal.
TEST_F(ViewControllerTest, FormSheetsCoverThePresenterOnlyOnAPhone) {
    for (auto idiom : {fnd::DeviceIdiom::Tablet, fnd::DeviceIdiom::Phone}) {
        // Set before the window and the screens are made, so that they are built for the idiom
        // under test.
        fnd::Device::setIdiom(idiom);
        auto a = screen("A");
        window = showWindow(a);
        takeLog();
        auto sheet = screen("S");
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        a->presentViewController(sheet, false);
        if (idiom == fnd::DeviceIdiom::Tablet) {
            EXPECT_EQ(takeLog(), (EventLog{"S load", "S will appear", "S did appear"}));
            // On a tablet the sheet has a fixed size of its own and does not take the window's.
            EXPECT_EQ(sheet->view()->frame().size, gfx::Size(540, 620));
            EXPECT_TRUE(ui::Driver().findByText("A content"))
                << "the presenter shows dimmed behind the sheet";
            ui::Driver().tapText("A content");
        } else {
            EXPECT_EQ(takeLog(), (EventLog{"S load", "A will disappear", "S will appear", "A did disappear",
                                           "S did appear"}));
        }
        // Dismissal is asked of the presenter here, and the entries it causes are dropped so that
        // the next round starts with an empty log.
        a->dismissViewController(false);
        takeLog();
    }
}

// A screen holds at most one presented screen. A second request is ignored while the first is up,
// a chain is taken down from below, and a dismissal in progress gives way to a new presentation.
TEST_F(ViewControllerTest, PresentingTwiceFromOneScreenIsRefused) {
    auto a = screen("A");
    showWindow(a);
    auto first = screen("first");
    a->presentViewController(first, false);
    bool called = false;
    // The refused request leaves no trace: its completion does not run and the first screen stays
    // presented.
    a->presentViewController(screen("second"), false, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(a->presentedViewController(), first);

    // The presented screen may present in turn; dismissing from below takes both.
    auto third = screen("third");
    first->presentViewController(third, false);
    EXPECT_EQ(third->presentingViewController(), first);
    takeLog();
    // Here a presents first, and first presents third. Dismissing from a clears both links, and
    // the last entry is a's own return.
    a->dismissViewController(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(takeLog().back(), "A did appear");

    // A screen still animating away is no obstacle: its dismissal ends first.
    auto leaving = screen("leaving");
    a->presentViewController(leaving, false);
    // Animated, and time is not advanced afterwards, so the dismissal is still under way when the
    // next screen is presented.
    leaving->dismissViewController(true);
    EXPECT_TRUE(leaving->isBeingDismissed());
    auto next = screen("next");
    a->presentViewController(next, false);
    EXPECT_EQ(a->presentedViewController(), next);
    // No time has passed, so the old dismissal must have been completed by the new presentation
    // itself: the old screen ends Disappeared and unlinked, the new one Appeared.
    EXPECT_FALSE(leaving->isBeingDismissed());
    EXPECT_EQ(leaving->presentingViewController(), nullptr);
    EXPECT_EQ(leaving->appearanceState(), ui::AppearanceState::Disappeared);
    EXPECT_EQ(next->appearanceState(), ui::AppearanceState::Appeared);
}

// The screen that asks was not presented itself; the stack around it was. The request has to
// travel up to that stack, or nothing would be dismissed. The stack writes no log entries, so only
// inner and A show up.
TEST_F(ViewControllerTest, AScreenInsideAPresentedStackDismissesTheStack) {
    auto a = screen("A");
    showWindow(a);
    auto inner = screen("inner");
    auto stack = fnd::make<NavigationController>(inner);
    a->presentViewController(stack, false);
    takeLog();
    inner->dismissViewController(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(takeLog(),
              (EventLog{"inner will disappear", "A will appear", "inner did disappear", "A did appear"}));
}

// Being modal is inherited from the container: a screen counts when it, or the stack it is in, has
// been presented. Presenting something itself does not make a screen modal.
TEST_F(ViewControllerTest, AScreenIsModalWhenItOrItsStackIsPresented) {
    auto root = screen("root");
    auto pushed = screen("pushed");
    // The returned pointer is dropped at once; the window held by the fixture keeps the navigation
    // controller alive.
    showNavigation(root)->pushViewController(pushed, false);
    auto alone = screen("alone");
    pushed->presentViewController(alone, false);
    EXPECT_FALSE(root->isModal());
    EXPECT_FALSE(pushed->isModal()) << "pushed, not presented";
    EXPECT_TRUE(alone->isModal());

    alone->dismissViewController(false);
    // The answer follows the current state and does not stick after the dismissal.
    EXPECT_FALSE(alone->isModal()) << "dismissed";
    auto inner = screen("inner");
    auto stack = fnd::make<NavigationController>(inner);
    pushed->presentViewController(stack, false);
    auto deeper = screen("deeper");
    // Pushed after the stack was presented, the new screen must be modal as well, just as the
    // stack's first one is.
    stack->pushViewController(deeper, false);
    EXPECT_TRUE(inner->isModal());
    EXPECT_TRUE(deeper->isModal()) << "inside the presented stack";
}

// A refused turn returns false and tells no one. An accepted one reaches the screen inside the
// navigation controller and resizes both the window and its view.
TEST_F(ViewControllerTest, RotationAsksTheTopScreenAndTellsTheVisibleOnes) {
    auto a = screen("A");
    showNavigation(a);
    takeLog();
    auto& application = ui::Application::shared();
    EXPECT_FALSE(application.rotateTo(fnd::InterfaceOrientation::PortraitUpsideDown))
        << "a phone screen does not turn upside down";
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(application.rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(takeLog(), (EventLog{"A will rotate", "A did rotate"}));
    // Width and height change places, and the screen's view takes the full new width of 568.
    EXPECT_EQ(window->frame().size, gfx::Size(568, 320));
    EXPECT_EQ(a->view()->frame().width(), 568);
    EXPECT_EQ(application.statusBarOrientation(), fnd::InterfaceOrientation::LandscapeLeft);
}

// A screen that leaves a column at the right edge of its container free,
// as screens do for a tablet's advertising column.
class NarrowingScreen : public ViewController {
public:
    using ViewController::ViewController;
    static constexpr double kColumn = 160;
    // The view is narrowed here because by now it sits in its container, whose width is needed.
    // Doing it earlier could find no superview.
    void viewDidAppear(bool animated) override {
        ViewController::viewDidAppear(animated);
        narrow();
    }
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation from) override {
        ViewController::didRotateFromInterfaceOrientation(from);
        narrow();
    }
    // Needs a loaded view that is inside a container; neither pointer is checked. The tests call
    // it after the screen has appeared.
    double containerWidth() const { return viewIfLoaded()->superview()->bounds().width(); }

private:
    // Works from the container's width and not from the view's own, so repeating it does not
    // shrink the view further: a container of 320 gives 160, one of 568 gives 408. Origin and
    // height stay as they are.
    void narrow() {
        const gfx::Rect frame = view()->frame();
        view()->setFrame({frame.origin, {containerWidth() - kColumn, frame.height()}});
    }
};

// A container that lays its screen out again without a change of room would undo the screen's own
// frame. Each case brings the screen up in another way and then checks the width in portrait,
// landscape and portrait again.
TEST_F(ViewControllerTest, AScreenThatNarrowsItsViewKeepsItWhileItsContainersRoomStays) {
    struct Case {
        const char* name;
        std::function<void(ViewController& root, const std::shared_ptr<ViewController>& shown)> show;
    };
    const std::vector<Case> cases = {
        {"presented in a stack of its own",
         [](ViewController& root, const std::shared_ptr<ViewController>& shown) {
             root.presentViewController(fnd::make<NavigationController>(shown), false);
         }},
        {"presented in a stack of its own, animated",
         [](ViewController& root, const std::shared_ptr<ViewController>& shown) {
             root.presentViewController(fnd::make<NavigationController>(shown), true);
         }},
        {"pushed",
         [](ViewController& root, const std::shared_ptr<ViewController>& shown) {
             // The cast holds because the loop passes the navigation controller it got from
             // showNavigation as the root.
             static_cast<NavigationController&>(root).pushViewController(shown, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = showNavigation(screen("A"));
        auto narrowing = fnd::make<NarrowingScreen>();
        c.show(*root, narrowing);
        // Lets the animated cases finish. The layout pass after it gives the container its chance
        // to overwrite the frame, which is what the check is looking for.
        advance(1);
        ui::Driver().layout();
        EXPECT_EQ(narrowing->view()->frame().width(), narrowing->containerWidth() - NarrowingScreen::kColumn)
            << "the container laid the view out again after it appeared";

        // Turned, the container gives the view the new room and the screen
        // narrows it again.
        ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
        ui::Driver().layout();
        EXPECT_EQ(narrowing->view()->frame().width(), 568 - NarrowingScreen::kColumn);
        // Checks the way back as well, and leaves the device in portrait, so the next case starts
        // from the same width.
        ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::Portrait));
        ui::Driver().layout();
        EXPECT_EQ(narrowing->view()->frame().width(), 320 - NarrowingScreen::kColumn);
        // The pushed case has nothing presented, so there is nothing to dismiss.
        if (root->presentedViewController()) {
            root->dismissViewController(false);
        }
        // Lets go of this round's window before the next one is made.
        window.reset();
        advance(1);
    }
}

// A screen covered whole while the device turns is out of the window; once
// uncovered it stands in the turned window, already when it hears it is
// about to appear, as the root and as a screen presented under another.
TEST_F(ViewControllerTest, AScreenCoveredDuringATurnFillsTheTurnedWindowWhenUncovered) {
    // Notes the view's size inside viewWillAppear. Checking the frame after the dismissal alone
    // would miss a view that is corrected too late for the screen's own setup.
    struct Measured : Screen {
        using Screen::Screen;
        void viewWillAppear(bool animated) override {
            Screen::viewWillAppear(animated);
            sizes.push_back(view()->frame().size);
        }
        std::vector<gfx::Size> sizes;
    };
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    auto& application = ui::Application::shared();
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "under a second presented screen" : "the window's root");
        // The first round ends in landscape, so the second has to be turned back before its window
        // is built.
        ASSERT_TRUE(application.rotateTo(fnd::InterfaceOrientation::Portrait));
        auto base = fnd::make<Measured>("base", log);
        window = showWindow(base);
        // In the plain round the root itself is the covered screen; in the nested round it is a
        // screen presented above the root, which leaves two screens covered during the turn.
        std::shared_ptr<Measured> covered = base;
        if (nested) {
            covered = fnd::make<Measured>("covered", log);
            base->presentViewController(covered, false);
        }
        // Drops the sizes noted when the screen first appeared, so that the one expected below can
        // only come from being uncovered.
        covered->sizes.clear();
        auto modal = screen("modal");
        covered->presentViewController(modal, false);
        // Turns while the modal covers the screen. The view is out of the window then, so the turn
        // cannot resize it there, and the dismissal has to.
        ASSERT_TRUE(application.rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
        modal->dismissViewController(false);
        const gfx::Rect content = window->contentFrame();
        EXPECT_EQ(content.size, gfx::Size(1024, 748));
        EXPECT_EQ(covered->view()->frame(), content);
        ASSERT_EQ(covered->sizes.size(), 1u);
        EXPECT_EQ(covered->sizes[0], content.size);
        if (nested) {
            // Uncovers the root as well. It missed the same turn one level further down and must
            // fill the window too.
            base->dismissViewController(false);
            EXPECT_EQ(base->view()->frame(), content);
        }
        takeLog();
    }
}

// Covers both kinds of factory: one makes a whole controller by name, the other a view that an
// ordinary controller picks up by name.
TEST_F(ViewControllerTest, InterfaceFilesAreMadeByTheirRegisteredFactories) {
    // The registry is global and one factory captures this fixture, so the entries must be cleared
    // before the fixture is destroyed.
    fnd::ScopeGuard forget([] { ui::InterfaceFileRegistry::clear(); });
    ui::InterfaceFileRegistry::registerController("SpotMap", [this] { return screen("map"); });
    auto made = ui::InterfaceFileRegistry::makeController("SpotMap");
    ASSERT_TRUE(made);
    // The screen was never given this name; the registry sets it on the controller that the
    // factory returned.
    EXPECT_EQ(made->interfaceFileName(), "SpotMap");
    // An unregistered name gives null rather than an empty controller.
    EXPECT_EQ(ui::InterfaceFileRegistry::makeController("Missing"), nullptr);

    ui::InterfaceFileRegistry::registerView("CalloutView", [] {
        auto view = fnd::make<ui::View>(Rect(0, 0, 240, 60));
        view->setTag(77);
        return view;
    });
    auto plain = fnd::make<ViewController>();
    // The name has to be set before the view is first asked for, since that is when the view is
    // made. The tag 77 shows that it came from the registered factory.
    plain->setInterfaceFileName("CalloutView");
    EXPECT_EQ(plain->view()->tag(), 77);
}

// Turns the application's calls into strings, so their order and arguments can be compared in one
// go.
class RecordingAppDelegate : public ui::ApplicationDelegate {
public:
    EventLog events;
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override {
        events.push_back("launched");
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { events.push_back("active"); }
    void applicationWillResignActive(ui::Application&) override { events.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { events.push_back("foreground"); }
    // The event is noted before the URL is judged, so refused URLs show up too. The result says
    // whether the prefix is one this delegate takes.
    bool applicationOpenURL(ui::Application&, const std::string& url, const std::string& source) override {
        events.push_back("open " + url + " from " + source);
        return url.starts_with("velmora:");
    }
    // The payload is logged as JSON text, which checks its contents and not just that the call
    // arrived.
    void applicationDidReceiveRemoteNotification(ui::Application&, const fnd::Value& payload) override {
        events.push_back("push " + fnd::toJson(payload));
    }
};

// The application fills in the steps between states itself. Going to the background from active
// first resigns, and becoming active from the background first enters the foreground.
TEST_F(ViewControllerTest, ApplicationLifecycleReachesTheDelegateAndObservers) {
    auto& application = ui::Application::shared();
    auto delegate = std::make_shared<RecordingAppDelegate>();
    application.setDelegate(delegate);
    int activations = 0;
    // The observer is registered under the fixture's address and its handler refers to a local
    // counter, so it has to be removed before the test returns.
    fnd::NotificationCenter::defaultCenter().addObserver(this, ui::kApplicationDidBecomeActiveNotification,
                                                         [&](const fnd::Notification&) { ++activations; });
    application.launch();
    application.enterBackground();
    application.becomeActive();
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(delegate->events,
              (EventLog{"launched", "active", "resign", "background", "foreground", "active"}));
    // One activation comes from the launch and one from the return to the foreground; the observer
    // sees the same two as the delegate.
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(application.state(), ui::ApplicationState::Active);
}

// Incoming URLs are decided by the delegate, and refused when there is none. Outgoing ones depend
// on whether the application can open them.
TEST_F(ViewControllerTest, UrlsFromOtherApplicationsAndToThem) {
    auto& application = ui::Application::shared();
    EXPECT_FALSE(application.openURLFromApplication("velmora://spot/1", "meter")) << "no delegate";
    auto delegate = std::make_shared<RecordingAppDelegate>();
    application.setDelegate(delegate);
    EXPECT_TRUE(application.openURLFromApplication("velmora://spot/1", "meter"));
    EXPECT_FALSE(application.openURLFromApplication("other://x", "meter"));
    EXPECT_EQ(delegate->events, (EventLog{"open velmora://spot/1 from meter", "open other://x from meter"}));

    EXPECT_TRUE(application.openURL("https://example.org/help"));
    EXPECT_FALSE(application.openURL("windmeter://measure"));
    // Before the rule is set, the https address opens and the custom scheme is refused. The rule
    // then lets the custom scheme through.
    application.setCanOpenURLRule([](const std::string& url) { return url.starts_with("windmeter:"); });
    EXPECT_TRUE(application.canOpenURL("windmeter://measure"));
    EXPECT_TRUE(application.openURL("windmeter://measure"));
    // Three opens were tried but two are listed: the refused one leaves no entry.
    EXPECT_EQ(application.openedURLs(),
              (std::vector<std::string>{"https://example.org/help", "windmeter://measure"}));

    // A negative badge number is stored as 0.
    application.setApplicationIconBadgeNumber(-4);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

TEST_F(ViewControllerTest, PushPayloadsReachTheDelegate) {
    auto& application = ui::Application::shared();
    // Sent while no delegate is set. The call must do no harm, and the single event expected below
    // shows that this payload is not kept and delivered later.
    application.receiveRemoteNotification({{"aps", {{"badge", 3}}}});
    auto delegate = std::make_shared<RecordingAppDelegate>();
    application.setDelegate(delegate);
    application.receiveRemoteNotification({{"aps", {{"badge", 3}}}});
    EXPECT_EQ(delegate->events, (EventLog{R"(push {"aps":{"badge":3}})"}));
}

// The warning has to go down through the window's root into the whole stack, covered screens
// included, and reach each of the two once.
TEST_F(ViewControllerTest, MemoryWarningsReachEveryScreen) {
    struct Counting : ViewController {
        using ViewController::ViewController;

        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto root = fnd::make<Counting>();
    auto pushed = fnd::make<Counting>();
    auto navigation = fnd::make<NavigationController>(root);
    window = showWindow(navigation);
    navigation->pushViewController(pushed, false);
    ui::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(root->warnings, 1);
    EXPECT_EQ(pushed->warnings, 1);
}

} // namespace view_controller_test
