/*
 * Drives a side menu container in a phone window through code calls, touches and taps, and checks
 * its state, centre offset, notifications, appearance calls and rendered pixels. The fixture puts
 * a centre screen, wrapped in a navigation controller, between a left and a right panel, and the
 * three screens write their appearance calls to one shared log. Where a test needs a given
 * starting state, settle() reaches it and empties that log. What a request changes at once is
 * checked before advance() moves time on, and what waits for the animation is checked after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using gfx::Point;
using kit::SideMenuContainer;
using kit::SideMenuEvent;
using kit::SideMenuPanMode;
using kit::SideMenuState;
using velmora::test::EventLog;

namespace side_menu_container_test {

// 280 points, as the widths test below pins down, so an open menu leaves 40 points of the
// 320-point screen to the centre. The touch positions in the tests rest on this: x = 250 lies on
// an open left menu, x = 300 on the uncovered centre.
constexpr double kWidth = SideMenuContainer::kPhoneMenuWidth;
// A full opening or closing takes this long. Tests advance by fractions and multiples of it, so a
// changed default does not break them.
constexpr double kDuration = SideMenuContainer::kDefaultAnimationDuration;
// The container fills the phone's screen below the 20-point status bar.
constexpr double kTop = 20;

// Writes its name with each appearance call to a log it holds by reference, so the log must
// outlive the screen. Its plain background colour lets the rendering test tell from one pixel
// which screen is seen there.
class Screen : public ui::ViewController {
public:
    Screen(fnd::Passkey key, std::string name, EventLog& log, Color color)
        : ui::ViewController(key), name_(std::move(name)), log_(log), color_(color) {
        // The parameter has been moved into name_ by now, so the title has to be taken from the
        // member.
        setTitle(name_);
    }
    std::string className() const override { return "Screen"; }
    void viewDidLoad() override { view()->setBackgroundColor(color_); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }

private:
    std::string name_;
    EventLog& log_;
    Color color_;
};

// The event types of the container's notifications, in order.
class EventRecorder {
public:
    EventRecorder() {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, SideMenuContainer::kStateNotification, [this](const fnd::Notification& note) {
                // A notification without an event type is recorded as -1, which matches no menu
                // event. A default of 0 would pass for the first one, the menu about to open.
                types.push_back(static_cast<int>(fnd::integerForKey(note.userInfo, "eventType", -1)));
                // Both vectors grow by one for each notification, so an index in senders belongs
                // to the same index in types.
                senders.push_back(note.sender);
            });
    }
    // The handler captured this object's address, so it must be taken away before the recorder
    // dies. That is also why copying is deleted: a copy would not be registered, and its lists
    // would stay as they were.
    ~EventRecorder() { fnd::NotificationCenter::defaultCenter().removeObserver(this); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<int> types;
    std::vector<std::shared_ptr<void>> senders;
};

class SideMenuContainerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        centerScreen = fnd::make<Screen>("centre", log, Color::whiteColor());
        left = fnd::make<Screen>("left", log, Color::redColor());
        right = fnd::make<Screen>("right", log, Color::blueColor());
        container = SideMenuContainer::containerWithCenterViewController(
            fnd::make<ui::NavigationController>(centerScreen), left, right);
        window = showWindow(container);
        // Showing the window has already made the centre screen appear; clearing here lets each
        // test compare the log from empty.
        log.clear();
    }

    // Opens or closes by code and lets the animation end.
    void settle(SideMenuState state) {
        container->setMenuState(state);
        // Twice the duration leaves time for the longest way too, from one open panel straight to
        // the other.
        advance(kDuration * 2);
        log.clear();
    }

    bool panelShown(const std::shared_ptr<Screen>& screen) const {
        // Asks what is visible in the window, not what the container says about its state, so the
        // two can be checked against each other.
        return ui::Driver(window).isVisible(*screen->view());
    }

    // Declared before the screens because members are destroyed in reverse order: the log is still
    // there when the screens that refer to it go.
    EventLog log;
    std::shared_ptr<Screen> centerScreen;
    std::shared_ptr<Screen> left;
    std::shared_ptr<Screen> right;
    std::shared_ptr<SideMenuContainer> container;
    std::shared_ptr<ui::Window> window;
};

// The ways of asking by code, as values, so that a table row can name one; ask() turns each into
// its call.
enum class Ask { OpenLeft, OpenRight, Close, ToggleLeft, ToggleRight };

void ask(SideMenuContainer& container, Ask what, std::function<void()> completion) {
    // Without a default branch, a compiler that warns about unhandled enumerators points here when
    // a value is added to Ask.
    switch (what) {
    case Ask::OpenLeft:
        return container.setMenuState(SideMenuState::LeftMenuOpen, std::move(completion));
    case Ask::OpenRight:
        return container.setMenuState(SideMenuState::RightMenuOpen, std::move(completion));
    case Ask::Close:
        return container.setMenuState(SideMenuState::Closed, std::move(completion));
    case Ask::ToggleLeft:
        return container.toggleLeftSideMenu(std::move(completion));
    case Ask::ToggleRight:
        return container.toggleRightSideMenu(std::move(completion));
    }
}

TEST_F(SideMenuContainerTest, CodeMovesBetweenTheThreeStatesAndReportsEachChangeWhenAskedAndWhenDone) {
    struct Case {
        const char* name;
        SideMenuState from;
        Ask ask;
        SideMenuState expected;
        double offset;
        int willEvent;
        int didEvent;
    };
    const int willOpen = static_cast<int>(SideMenuEvent::MenuWillOpen);
    const int didOpen = static_cast<int>(SideMenuEvent::MenuDidOpen);
    const int willClose = static_cast<int>(SideMenuEvent::MenuWillClose);
    const int didClose = static_cast<int>(SideMenuEvent::MenuDidClose);
    // The offset is that of the centre: to the right, +280, when the left menu is open, and to the
    // left, -280, for the right menu. Going straight from left to right reports one opening and no
    // closing in between. Asking for the state already held still gives both events.
    const Case cases[] = {
        {"open left", SideMenuState::Closed, Ask::OpenLeft, SideMenuState::LeftMenuOpen, kWidth, willOpen,
         didOpen},
        {"open right", SideMenuState::Closed, Ask::OpenRight, SideMenuState::RightMenuOpen, -kWidth, willOpen,
         didOpen},
        {"close left", SideMenuState::LeftMenuOpen, Ask::Close, SideMenuState::Closed, 0, willClose,
         didClose},
        {"toggle left open", SideMenuState::Closed, Ask::ToggleLeft, SideMenuState::LeftMenuOpen, kWidth,
         willOpen, didOpen},
        {"toggle left closed", SideMenuState::LeftMenuOpen, Ask::ToggleLeft, SideMenuState::Closed, 0,
         willClose, didClose},
        {"toggle right closed", SideMenuState::RightMenuOpen, Ask::ToggleRight, SideMenuState::Closed, 0,
         willClose, didClose},
        {"left straight to right", SideMenuState::LeftMenuOpen, Ask::OpenRight, SideMenuState::RightMenuOpen,
         -kWidth, willOpen, didOpen},
        // A screen that waits for a close hears one even when nothing was open.
        {"close when closed", SideMenuState::Closed, Ask::Close, SideMenuState::Closed, 0, willClose,
         didClose},
        {"open right when open", SideMenuState::RightMenuOpen, Ask::OpenRight, SideMenuState::RightMenuOpen,
         -kWidth, willOpen, didOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle(c.from);
        // Made after settle(), so the notifications of reaching the starting state are not
        // counted; it unregisters itself at the end of each pass.
        EventRecorder events;
        int completions = 0;
        // The counter lives for one pass of the loop, and the callback refers to it. The advance
        // below therefore has to outlast the animation, or the callback would run on a counter
        // that is gone.
        ask(*container, c.ask, [&completions] { ++completions; });
        EXPECT_EQ(container->menuState(), c.expected) << "the state is the one asked for at once";
        EXPECT_EQ(events.types, std::vector<int>{c.willEvent});
        EXPECT_EQ(completions, 0) << "the completion waits for the animation";

        advance(kDuration * 2);
        EXPECT_EQ(events.types, (std::vector<int>{c.willEvent, c.didEvent}));
        // Fatal, because reading senders[1] from a shorter vector would be undefined. It ends the
        // whole test, not just this case.
        ASSERT_EQ(events.senders.size(), 2u);
        EXPECT_EQ(events.senders[1].get(), container.get()) << "the container sends its events";
        EXPECT_EQ(completions, 1);
        EXPECT_DOUBLE_EQ(container->centerOffset(), c.offset);
        // The reported offset and the real place of the centre's view are separate values; both
        // must arrive.
        EXPECT_DOUBLE_EQ(container->centerViewController()->view()->frame().minX(), c.offset);
        EXPECT_EQ(panelShown(left), c.expected == SideMenuState::LeftMenuOpen);
        EXPECT_EQ(panelShown(right), c.expected == SideMenuState::RightMenuOpen);
        EXPECT_FALSE(container->isAnimating());
    }
}

TEST_F(SideMenuContainerTest, ChangesTakeTheirShareOfTheDurationOnTheMainLoopsClock) {
    EventRecorder events;
    container->setMenuState(SideMenuState::LeftMenuOpen);
    // Nine tenths of the way the opening still runs and just its first event is out. The next step
    // brings the total to 1.1 durations, past the end, and the second event follows.
    advance(kDuration * 0.9);
    EXPECT_TRUE(container->isAnimating());
    EXPECT_EQ(events.types.size(), 1u);
    advance(kDuration * 0.2);
    EXPECT_EQ(events.types.size(), 2u);

    // From a quarter open, closing takes a quarter of the time.
    container->setMenuState(SideMenuState::Closed);
    // Closing from fully open needs the whole duration, and it has to be over before the finger
    // goes down, so that the drag starts from offset 0.
    advance(kDuration);
    window->touchDown({20, 300});
    // A quarter of 280 is 70 points, so the finger goes from 20 to 90. That is less than half the
    // panel, and lifting it sends the centre back to 0.
    window->touchMoved({20 + kWidth / 4, 300});
    window->touchUp({20 + kWidth / 4, 300});
    EXPECT_TRUE(container->isAnimating());
    // The way back takes 0.25 of the duration: it still runs at 0.2 and has ended at 0.3.
    advance(kDuration * 0.2);
    EXPECT_TRUE(container->isAnimating());
    advance(kDuration * 0.1);
    EXPECT_FALSE(container->isAnimating());
    EXPECT_DOUBLE_EQ(container->centerOffset(), 0);
}

TEST_F(SideMenuContainerTest, ANewRequestFinishesTheOneUnderWayFirst) {
    EventRecorder events;
    EventLog order;
    container->setMenuState(SideMenuState::LeftMenuOpen, [&order] { order.push_back("opened"); });
    // This call brings the running opening to its end before it starts to close, so "opened" is in
    // the list on return although no time has passed. A completion is neither dropped nor run
    // after that of a later request.
    container->setMenuState(SideMenuState::Closed, [&order] { order.push_back("closed"); });
    EXPECT_EQ(order, EventLog{"opened"});
    advance(kDuration * 2);
    EXPECT_EQ(order, (EventLog{"opened", "closed"}));
    // Will open, did open, will close, did close: the first change is reported in full before the
    // second begins.
    EXPECT_EQ(events.types, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(container->menuState(), SideMenuState::Closed);
}

TEST_F(SideMenuContainerTest, APanelsScreenAppearsEachTimeItsPanelOpensAndTheCentreStays) {
    container->setMenuState(SideMenuState::LeftMenuOpen);
    // The first half of the appearance comes with the request itself, the second when the
    // animation ends.
    EXPECT_EQ(log, EventLog{"left will appear"});
    advance(kDuration);
    EXPECT_EQ(log, (EventLog{"left will appear", "left did appear"}));
    log.clear();

    container->setMenuState(SideMenuState::RightMenuOpen);
    // The centre crosses both panels here, from 280 to -280, so two durations are allowed.
    advance(kDuration * 2);
    // The new panel is announced before the old one leaves, and the old one has left completely
    // before the new one has appeared. The centre screen has no entry because part of it stays on
    // screen throughout.
    EXPECT_EQ(log, (EventLog{"right will appear", "left will disappear", "left did disappear",
                             "right did appear"}));
    log.clear();

    container->setMenuState(SideMenuState::Closed);
    advance(kDuration);
    EXPECT_EQ(log, (EventLog{"right will disappear", "right did disappear"}));
    EXPECT_EQ(centerScreen->appearanceState(), ui::AppearanceState::Appeared);

    // Without a window the container is not on screen, and neither are its panels.
    auto hidden = SideMenuContainer::containerWithCenterViewController(
        fnd::make<ui::NavigationController>(), fnd::make<Screen>("offscreen", log, Color::redColor()),
        nullptr);
    log.clear();
    // The state changes as usual, but the panel gets no appearance calls. Sending them would tell
    // a screen it is visible when nothing shows it.
    hidden->setMenuState(SideMenuState::LeftMenuOpen);
    advance(kDuration);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hidden->menuState(), SideMenuState::LeftMenuOpen);
}

TEST_F(SideMenuContainerTest, ATapOnTheUncoveredCentreClosesTheMenuAndReachesNothingBeneath) {
    bool centreButtonTapped = false;
    // As wide as the screen, so it lies under the tapped point both ways: x = 300 is 20 points
    // into the button while the centre stands at 280, and 300 points into it once the centre is
    // back at 0.
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 320, 400));
    button->addTarget([&centreButtonTapped](ui::Control&) { centreButtonTapped = true; },
                      ui::ControlEvent::TouchUpInside);
    centerScreen->view()->addSubview(button);
    settle(SideMenuState::LeftMenuOpen);

    ui::Driver driver(window);
    EXPECT_TRUE(driver.tapPoint({100, 200}));
    EXPECT_EQ(container->menuState(), SideMenuState::LeftMenuOpen) << "a tap on the menu itself";

    // The state is Closed as soon as the tap is taken, before the centre has moved back.
    EXPECT_TRUE(driver.tapPoint({kWidth + 20, 200}));
    EXPECT_EQ(container->menuState(), SideMenuState::Closed);
    EXPECT_FALSE(centreButtonTapped);
    // The same point is tapped again below, and by then the centre must be in its closed place.
    advance(kDuration);
    EXPECT_TRUE(driver.tapPoint({kWidth + 20, 200}));
    EXPECT_TRUE(centreButtonTapped) << "once closed, the centre screen takes taps again";
}

TEST_F(SideMenuContainerTest, ABarButtonOfTheCentreScreenTogglesTheLeftMenu) {
    // The bar item belongs to the screen and keeps this handler. A strong pointer in it would make
    // the screen keep itself alive.
    std::weak_ptr<Screen> weakScreen = centerScreen;
    centerScreen->navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("Menu", ui::BarButtonItemStyle::Plain, [weakScreen](ui::BarButtonItem&) {
            if (auto screen = weakScreen.lock()) {
                // The screen's parent is the navigation controller, not the container, so the
                // lookup has to go further up than one step.
                SideMenuContainer::containerOf(*screen)->toggleLeftSideMenu();
            }
        }));
    ui::Driver driver(window);
    ASSERT_TRUE(driver.tapBarButton("Menu"));
    EXPECT_EQ(container->menuState(), SideMenuState::LeftMenuOpen);
    advance(kDuration);
    // The button now stands on the uncovered strip: the tap closes the menu
    // there, whichever of the two takes it.
    driver.tapBarButton("Menu");
    EXPECT_EQ(container->menuState(), SideMenuState::Closed);
}

TEST_F(SideMenuContainerTest, DragsOpenAndCloseThePanelsWhereThePanModeAllows) {
    struct Case {
        const char* name;
        SideMenuPanMode mode;
        SideMenuState from;
        Point start;
        Point end;
        SideMenuState expected;
    };
    const double y = 300;
    // A drag counts from the offset it starts at, and half of a panel's 280 points, 140, decides.
    // From closed, 20 to 200 gives 180 and opens, while 20 to 120 gives 100 and springs back. From
    // the open left menu, 250 to 40 gives 280 - 210 = 70 and closes; 300 to 10 gives -10, just
    // inside the right panel's side, and closes as well. The starting point tells whether the menu
    // or the centre is dragged, and the pan mode is applied to that.
    const Case cases[] = {
        {"centre, past half: left opens",
         SideMenuPanMode::Default,
         SideMenuState::Closed,
         {20, y},
         {200, y},
         SideMenuState::LeftMenuOpen},
        {"centre, short of half: springs back",
         SideMenuPanMode::Default,
         SideMenuState::Closed,
         {20, y},
         {120, y},
         SideMenuState::Closed},
        {"centre, leftwards: right opens",
         SideMenuPanMode::CenterView,
         SideMenuState::Closed,
         {300, y},
         {100, y},
         SideMenuState::RightMenuOpen},
        {"centre, up and down: nothing",
         SideMenuPanMode::Default,
         SideMenuState::Closed,
         {160, 100},
         {180, 400},
         SideMenuState::Closed},
        {"centre, menus only: nothing",
         SideMenuPanMode::SideMenu,
         SideMenuState::Closed,
         {20, y},
         {200, y},
         SideMenuState::Closed},
        {"open menu dragged shut",
         SideMenuPanMode::SideMenu,
         SideMenuState::LeftMenuOpen,
         {250, y},
         {40, y},
         SideMenuState::Closed},
        {"uncovered centre dragged shut",
         SideMenuPanMode::CenterView,
         SideMenuState::LeftMenuOpen,
         {300, y},
         {100, y},
         SideMenuState::Closed},
        {"open menu, centre only: nothing",
         SideMenuPanMode::CenterView,
         SideMenuState::LeftMenuOpen,
         {250, y},
         {40, y},
         SideMenuState::LeftMenuOpen},
        {"no panning at all",
         SideMenuPanMode::None,
         SideMenuState::LeftMenuOpen,
         {300, y},
         {20, y},
         SideMenuState::LeftMenuOpen},
        {"past the closed place into the right panel",
         SideMenuPanMode::Default,
         SideMenuState::LeftMenuOpen,
         {300, y},
         {10, y},
         SideMenuState::Closed},
    };
    ui::Driver driver(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode limits fingers, not code: settle() still opens the left menu under
        // SideMenuPanMode::None.
        container->setPanMode(c.mode);
        settle(c.from);
        driver.drag(c.start, c.end, 8);
        // Lets the centre reach its place after the finger lifts, so that the panel checks do not
        // catch one that is still sliding away.
        advance(kDuration * 2);
        EXPECT_EQ(container->menuState(), c.expected);
        EXPECT_EQ(panelShown(left), c.expected == SideMenuState::LeftMenuOpen);
        EXPECT_EQ(panelShown(right), c.expected == SideMenuState::RightMenuOpen);
    }
}

TEST_F(SideMenuContainerTest, TheCentreFollowsTheFingerWithinThePanelsWidths) {
    window->touchDown({20, 300});
    window->touchMoved({60, 300});
    EXPECT_DOUBLE_EQ(container->centerOffset(), 40);
    EXPECT_TRUE(panelShown(left));
    // While the finger is down the panel stays between its two appearance calls, since the drag
    // may still be taken back.
    EXPECT_EQ(log, EventLog{"left will appear"});
    // The finger has gone 299 points from where it went down, but the centre stops at 280.
    window->touchMoved({319, 300});
    EXPECT_DOUBLE_EQ(container->centerOffset(), kWidth) << "no further than the panel is wide";
    // Counted from the first touch: 5 - 20 = -15. Counting from the stopped centre, 280 - 314 =
    // -34, would lose the finger after each overshoot.
    window->touchMoved({5, 300});
    EXPECT_DOUBLE_EQ(container->centerOffset(), -15);
    EXPECT_FALSE(panelShown(left));
    EXPECT_TRUE(panelShown(right));
    EXPECT_EQ(container->menuState(), SideMenuState::Closed) << "a drag decides only when the finger lifts";
    // 15 points are far short of the right panel's half, so lifting here sends the centre back to
    // 0.
    window->touchUp({5, 300});
    advance(kDuration);
    EXPECT_EQ(container->menuState(), SideMenuState::Closed);
    EXPECT_DOUBLE_EQ(container->centerOffset(), 0);
    // Crossing the closed place ends the left panel's turn before the right one's begins. Each
    // started appearance is completed before the panel disappears, so the calls stay in pairs even
    // in one unbroken drag.
    EXPECT_EQ(log, (EventLog{"left will appear", "left did appear", "left will disappear",
                             "left did disappear", "right will appear", "right did appear",
                             "right will disappear", "right did disappear"}));
}

TEST_F(SideMenuContainerTest, MenuWidthsFollowTheDeviceAndMoveAnOpenPanel) {
    struct Case {
        fnd::DeviceIdiom idiom;
        double width;
    };
    // A new container is made after each change of device, because the default widths come from
    // the device in use.
    for (const Case& c : {Case{fnd::DeviceIdiom::Phone, 280}, Case{fnd::DeviceIdiom::Tablet, 320}}) {
        fnd::Device::setIdiom(c.idiom);
        auto made = fnd::make<SideMenuContainer>();
        EXPECT_DOUBLE_EQ(made->leftMenuWidth(), c.width);
        EXPECT_DOUBLE_EQ(made->rightMenuWidth(), c.width);
    }

    settle(SideMenuState::LeftMenuOpen);
    // Sets both widths. The menu is open, so the centre moves to the new offset in the same call,
    // with no advance() needed.
    container->setMenuWidth(300);
    EXPECT_DOUBLE_EQ(container->centerOffset(), 300);
    EXPECT_DOUBLE_EQ(left->view()->frame().width(), 300);
    container->setRightMenuWidth(200, true);
    EXPECT_DOUBLE_EQ(container->leftMenuWidth(), 300);
    // The right panel is held against the right edge: 320 - 200 = 120. The left width stays at
    // 300.
    EXPECT_DOUBLE_EQ(right->view()->frame().minX(), 120);
    container->setLeftMenuWidth(280, true);
    EXPECT_DOUBLE_EQ(container->centerOffset(), 280) << "an animated change ends in its final place at once";
}

TEST_F(SideMenuContainerTest, PanelsCanBeReplacedAndRemoved) {
    settle(SideMenuState::RightMenuOpen);
    auto station = fnd::make<Screen>("station", log, Color::greenColor());
    container->setRightMenuViewController(station);
    // The replacement happens under an open menu, so the old screen leaves and the new one appears
    // within the call, without an animation or a change of state.
    EXPECT_EQ(log, (EventLog{"right will disappear", "right did disappear", "station will appear",
                             "station did appear"}));
    EXPECT_EQ(container->menuState(), SideMenuState::RightMenuOpen);
    EXPECT_TRUE(panelShown(station));
    EXPECT_EQ(right->parentViewController(), nullptr);
    EXPECT_EQ(SideMenuContainer::containerOf(*station), container);

    EventRecorder events;
    log.clear();
    container->setRightMenuViewController(nullptr);
    EXPECT_EQ(container->menuState(), SideMenuState::Closed) << "removing the open panel closes it at once";
    // Will close and did close, both sent before the call returns.
    EXPECT_EQ(events.types, (std::vector<int>{2, 3}));
    EXPECT_EQ(log, (EventLog{"station will disappear", "station did disappear"}));
    EXPECT_DOUBLE_EQ(container->centerOffset(), 0);

    int completions = 0;
    container->toggleRightSideMenu([&completions] { ++completions; });
    // No time is needed, since nothing moves: the completion of a request that cannot open
    // anything still runs, once, so a caller waiting for it is not left hanging.
    advance(0);
    EXPECT_EQ(container->menuState(), SideMenuState::Closed) << "no panel to open";
    EXPECT_EQ(completions, 1);

    // A new centre takes the old one's place and is on screen at once.
    settle(SideMenuState::LeftMenuOpen);
    auto other = fnd::make<Screen>("other", log, Color::whiteColor());
    // Held here so that the old centre can still be asked for its parent after the container has
    // let it go.
    auto oldCenter = container->centerViewController();
    container->setCenterViewController(fnd::make<ui::NavigationController>(other));
    EXPECT_EQ(log, (EventLog{"centre will disappear", "centre did disappear", "other will appear",
                             "other did appear"}));
    // The left menu is still open, so the new centre takes over the offset of 280 instead of
    // covering the panel.
    EXPECT_DOUBLE_EQ(container->centerViewController()->view()->frame().minX(), kWidth);
    EXPECT_EQ(oldCenter->parentViewController(), nullptr);
}

TEST_F(SideMenuContainerTest, TheOpenMenuRendersWithTheCentresShadowOverIt) {
    settle(SideMenuState::LeftMenuOpen);
    // At scale 1 a pixel is a point, so the probes below can use screen points directly.
    auto image = ui::Renderer(1).render(*window);
    ASSERT_TRUE(image);
    const std::filesystem::path png = std::filesystem::path(testing::TempDir()) / "side-menu-open.png";
    image->writePng(png);
    // Puts the picture's path into the test report, where it can be found when a probe fails.
    RecordProperty("screenshot", png.string());

    const int y = static_cast<int>(kTop) + 300;
    struct Probe {
        const char* what;
        int x;
        Color color;
    };
    const Probe probes[] = {
        {"the left panel", 100, Color::redColor()},
        {"the uncovered centre", 300, Color::whiteColor()},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(velmora::test::pixelIs(*image, p.x, y, p.color))
            << velmora::test::describePixel(*image, p.x, y);
    }
    // x = 278 is the panel's strip right beside the centre's edge at 280. Plain red would read 1.0
    // there, so less than 0.8 means the shadow falls on it.
    const Color shaded = image->colorAtPixel(static_cast<int>(kWidth) - 2, y);
    EXPECT_LT(shaded.red(), 0.8) << "the centre's shadow darkens the panel beside it: "
                                 << velmora::test::describePixel(*image, static_cast<int>(kWidth) - 2, y);
    // Row 5 is above the container's top at 20, where neither the panel nor the shadow may reach.
    EXPECT_TRUE(velmora::test::pixelIs(*image, static_cast<int>(kWidth) - 2, 5, Color::blackColor()))
        << "the status bar area stays the window's";

    // With the shadow off, the same pixel must be the panel's plain red, which shows that the
    // darkening came from the shadow.
    container->setShadowEnabled(false);
    image = ui::Renderer(1).render(*window);
    EXPECT_TRUE(velmora::test::pixelIs(*image, static_cast<int>(kWidth) - 2, y, Color::redColor()))
        << velmora::test::describePixel(*image, static_cast<int>(kWidth) - 2, y);
}

// The advertising strip is put over the whole container, above the centre
// screen, which keeps the strip's area free: the menu opening and closing
// (as a tap on the map does) must not bury it under the centre again.
TEST_F(SideMenuContainerTest, AStripThatReservesItsAreaStaysInFrontOfTheCentreAsTheMenuMoves) {
    // In the container's coordinates; with the status bar it covers rows 420 to 470 of the screen.
    auto strip = fnd::make<ui::View>(gfx::Rect(0, 400, 320, 50));
    strip->setBackgroundColor(Color::greenColor());
    strip->setReservesArea(true);
    container->view()->addSubview(strip);

    // Both directions are run, as either could reorder the container's subviews. The strip, added
    // last, starts out in front.
    settle(SideMenuState::LeftMenuOpen);
    settle(SideMenuState::Closed);

    const auto image = ui::Renderer(1).render(*window);
    ASSERT_TRUE(image);
    // Row 440 lies 20 points inside the strip, and row 400 lies 20 points above it, where the
    // centre's white must still be seen.
    const int y = static_cast<int>(kTop) + 420;
    EXPECT_TRUE(velmora::test::pixelIs(*image, 160, y, Color::greenColor()))
        << velmora::test::describePixel(*image, 160, y);
    EXPECT_TRUE(velmora::test::pixelIs(*image, 160, y - 40, Color::whiteColor())) << "the centre beside it";
}

} // namespace side_menu_container_test
