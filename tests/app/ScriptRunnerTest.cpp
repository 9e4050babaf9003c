/*
 * Builds views in a window, runs short scripts against them and checks either what the steps did
 * to the views or what the failure text says. Each call of run() parses its script and starts a
 * new runner, so the failure text belongs to the latest call and remembered texts end with it,
 * while the window and the state of its views carry over to the next call. Tests with a map turn
 * the main loop themselves until the tiles are drawn, and the request test points the process-wide
 * server address at its own server.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptParser.h"
#include "app/ScriptRunner.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/maps/MapRect.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/OverlayView.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/RequestLogControl.h"
#include "tools/standin-server/Server.h"

namespace script_runner_test {

// Steps run against a window of the test's own, without the host.
class ScriptRunnerTest : public velmora::test::UiTest {
protected:
    // The window starts out empty, and tests add their views to it. A test that needs a view
    // controller shows another window and puts it in window_.
    void SetUp() override {
        UiTest::SetUp();
        window_ = showWindow();
    }

    // Returns false when a step fails; runner_->failure() then tells which one and why. limitScale
    // multiplies the time limits of waits, and turnAtChecks lets check-layout turn the device.
    bool run(const std::string& script, double limitScale = 1, bool turnAtChecks = false) {
        const auto parsed = host::ScriptParser::parse(script);
        // A script with a parse error fails the test even where run() is expected to return false,
        // so a misspelt step cannot pass for the failure that the test is after.
        EXPECT_TRUE(parsed.ok()) << parsed.errors.front();
        host::ScriptRunner::Settings settings;
        settings.output = &output_;
        settings.limitScale = limitScale;
        // This is the limit for waits that name none. It is short because several tests wait for
        // something that does not happen and have to sit out the whole limit.
        settings.waitLimitSeconds = 0.1;
        settings.turnAtChecks = turnAtChecks;
        // The runner is kept as a member because the tests ask it for failure() after run() has
        // returned.
        runner_ = std::make_unique<host::ScriptRunner>(settings);
        return runner_->run(parsed.steps);
    }

    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<host::ScriptRunner> runner_;
    std::ostringstream output_;
};

TEST_F(ScriptRunnerTest, ScrollMovesTheViewTowardsWhatLiesFurtherAlongTheContent) {
    auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 568});
    // The content is larger than the frame in both directions, which leaves 640 - 320 = 320 points
    // to move sideways and 2000 - 568 = 1432 downwards.
    list->setContentSize({640, 2000});
    window_->addSubview(list);

    ASSERT_TRUE(run("scroll 0 300")) << runner_->failure();
    EXPECT_EQ(list->contentOffset(), gfx::Point(0, 300)) << "positive DY shows what lies further down";
    // The distances are added to the current offset: (0, 300) moved by (40, -100) gives (40, 200).
    ASSERT_TRUE(run("scroll 40 -100")) << runner_->failure();
    EXPECT_EQ(list->contentOffset(), gfx::Point(40, 200));
    // 200 - 5000 would be far above the content, so the offset is held at 0, while the sideways 40
    // stays as it was.
    ASSERT_TRUE(run("scroll 0 -5000")) << runner_->failure();
    EXPECT_EQ(list->contentOffset(), gfx::Point(40, 0)) << "it stops at the start of the content";
}

// A graph that scrolls sideways fills the middle of a list: a scroll up or
// down moves the list around it, as a finger's drag would, and one sideways
// the graph.
TEST_F(ScriptRunnerTest, ScrollMovesTheScrollViewAroundOneThatCannotMoveThatWay) {
    // The content is exactly as wide as the frame, so the list can move up and down only.
    auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 568});
    list->setContentSize({320, 2000});
    window_->addSubview(list);
    auto graph = fnd::make<ui::ScrollView>(gfx::Rect{0, 150, 320, 270});
    // The graph is the opposite case: its content has the frame's height, and only the 1000 - 320
    // = 680 points sideways are free. With its top at 150 and a height of 270 it covers the list's
    // middle, which lies at 284.
    graph->setContentSize({1000, 270});
    list->addSubview(graph);

    ASSERT_TRUE(run("scroll 0 100")) << runner_->failure();
    EXPECT_EQ(list->contentOffset().y, 100);
    EXPECT_EQ(graph->contentOffset().x, 0);
    // The list has moved by 100, so the graph now spans 50 to 320 of the list's frame and still
    // covers the middle. The same spot thus serves both directions, and the direction decides
    // which view moves.
    ASSERT_TRUE(run("scroll 200 0")) << runner_->failure();
    EXPECT_EQ(graph->contentOffset().x, 200);
    EXPECT_EQ(list->contentOffset().y, 100);
}

TEST_F(ScriptRunnerTest, ExpectRequestCountsWhatTheServerWasAskedSinceItLastForgot) {
    standin::Server server;
    server.addService(std::make_shared<standin::RequestLogControl>());
    server.setReply("/krengine/rest/spot/getSpotSetByZoomLevel", standin::Reply{.body = "{}"});
    ASSERT_TRUE(server.start());
    // The address belongs to the whole process, so the old one is kept and put back at the end for
    // the tests that follow.
    const auto previousServer = fnd::AppConfig::serverBaseAddress();
    // run() hands the runner no server, so the request steps find the one to ask through this
    // address.
    fnd::AppConfig::setServerBaseAddress(server.baseAddress());
    // The request is synchronous, so it has been answered, and has therefore reached the server,
    // before the next line runs.
    const auto ask = [&](const std::string& query) {
        net::HttpRequest::make(server.baseAddress() + "krengine/rest/spot/getSpotSetByZoomLevel?" + query)
            ->startSynchronous();
    };
    ask("zoom=10&units_wind=kph");
    ask("zoom=9&units_wind=kph");

    // A request pattern may match any part of the request, unlike expect-match, which needs the
    // whole text. The ? is escaped because it is an operator in a regular expression, and the
    // closing & keeps zoom=10 from also matching a zoom=100. Without a count a single match is
    // enough.
    EXPECT_TRUE(run("expect-request 'getSpotSetByZoomLevel\\?zoom=10&'\n"
                    "expect-request units_wind=kph 2\n"
                    "expect-no-request units_wind=mph"))
        << runner_->failure();
    // A count is exact and not a minimum: two matches do not satisfy 1.
    EXPECT_FALSE(run("expect-request units_wind=kph 1"));
    EXPECT_NE(runner_->failure().find("2 of the 2 requests match \"units_wind=kph\", not 1:\n  GET "),
              std::string::npos)
        << runner_->failure();
    EXPECT_FALSE(run("expect-no-request zoom=9"));

    ASSERT_TRUE(run("forget-requests")) << runner_->failure();
    // This is the only request after the log was emptied, so the totals below are out of 1 and the
    // earlier zoom=10 no longer matches.
    ask("zoom=11&units_wind=mph");
    EXPECT_TRUE(run("expect-request zoom=11 1\nexpect-no-request zoom=10")) << runner_->failure();
    EXPECT_FALSE(run("expect-request zoom=10"));
    EXPECT_NE(runner_->failure().find("0 of the 1 requests match \"zoom=10\"; the newest:\n  GET "
                                      "/krengine/rest/spot/getSpotSetByZoomLevel?zoom=11&units_wind=mph"),
              std::string::npos)
        << runner_->failure();
    fnd::AppConfig::setServerBaseAddress(previousServer);
}

TEST_F(ScriptRunnerTest, CheckLayoutFailsWithEachFaultOfTheScreen) {
    auto title = fnd::make<ui::Label>(gfx::Rect{10, 40, 300, 20});
    title->setText("Wind List");
    window_->addSubview(title);
    // The single label passes first, which ties the faults found below to the labels added after
    // it.
    ASSERT_TRUE(run("check-layout")) << runner_->failure();

    // The first two labels share a row: one spans 100 to 220 and the other 150 to 270, so they
    // overlap by 70 points. The third has its own row, but its 40 points are too narrow for its
    // text.
    auto status = fnd::make<ui::Label>(gfx::Rect{100, 80, 120, 20});
    status->setText("Station is late.");
    auto distance = fnd::make<ui::Label>(gfx::Rect{150, 80, 120, 20});
    distance->setText("16 mi away");
    auto cut = fnd::make<ui::Label>(gfx::Rect{10, 120, 40, 20});
    cut->setText("Configure Alert for");
    for (const auto& label : {status, distance, cut}) {
        window_->addSubview(label);
    }
    // The comment line makes check-layout the second line, which the failure text has to name. One
    // check reports both faults instead of stopping at the first.
    EXPECT_FALSE(run("# the screen\ncheck-layout\n"));
    const std::string failure = runner_->failure();
    EXPECT_NE(failure.find("line 2 (check-layout): the layout has faults:"), std::string::npos) << failure;
    EXPECT_NE(failure.find("overlap: Label (100,80,120,20) \"Station is late.\""), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("text cut: Label (10,120,40,20) \"Configure Alert for\""), std::string::npos)
        << failure;
}

// A screen whose button, once laid out sideways, stays where the wide
// screen had it: fine sideways, past the edge when turned upright again.
class StaleAfterTurnView : public ui::View {
public:
    // fnd::make supplies the Passkey, so callers pass the button alone.
    StaleAfterTurnView(fnd::Passkey key, std::shared_ptr<ui::Button> button) : View(key), button_(std::move(button)) {
        addSubview(button_);
    }
    void layoutSubviews() override {
        // There is no branch for the upright shape, so the frame set here outlives the turn back.
        // At 500 the button ends at 544, which fits a screen 568 points wide but lies outside one
        // 320 wide.
        if (bounds().width() > bounds().height()) {
            button_->setFrame({500, 40, 44, 44});
        }
    }

private:
    std::shared_ptr<ui::Button> button_;
};

class KeepsUpright : public ui::ViewController {
public:
    using ui::ViewController::ViewController;
    // The Portrait mask rules out the turn to landscape, so the check has one orientation to look
    // at.
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return ui::InterfaceOrientationMask::Portrait;
    }
};

// With turnAtChecks a check also turns the device to the other orientation
// and back, checking after each turn, and leaves it as it found it; a
// screen that keeps to one orientation is checked as it stands.
TEST_F(ScriptRunnerTest, CheckLayoutTurningChecksTheScreenAfterEachTurn) {
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom);
    button->setTitle("i");
    // The button starts inside the upright screen, ending at 260 + 44 = 304 of 320, so the first
    // check without turning finds no fault.
    button->setFrame({260, 40, 44, 44});
    auto screen = fnd::make<ui::ViewController>();
    screen->setView(fnd::make<StaleAfterTurnView>(button));
    window_ = showWindow(screen);
    ASSERT_TRUE(run("check-layout")) << runner_->failure();

    // The sideways check passes. The fault appears after the second turn, which is why the failure
    // text has to say in which position it was found.
    EXPECT_FALSE(run("check-layout", 1, true));
    const std::string failure = runner_->failure();
    EXPECT_NE(failure.find("the layout has faults turned back to portrait:"), std::string::npos) << failure;
    // The orientation must be restored after a failed check too, or the next check would begin
    // sideways.
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), fnd::InterfaceOrientation::Portrait);

    window_ = showWindow(fnd::make<KeepsUpright>());
    EXPECT_TRUE(run("check-layout", 1, true)) << runner_->failure();
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), fnd::InterfaceOrientation::Portrait);
}

// A time label whose text follows the clock can be checked only against
// what it showed before the step that should change it.
TEST_F(ScriptRunnerTest, ExpectChangedComparesALabelsTextWithWhatRememberSaw) {
    auto time = fnd::make<ui::Label>(gfx::Rect{10, 40, 200, 20});
    time->setText("15 December 10:50 PM");
    time->setAccessibilityLabel("frame_time");
    window_->addSubview(time);
    auto scrubber = fnd::make<ui::Slider>(gfx::Rect{10, 80, 240, 30});
    // slide takes a value on the slider's own scale, not a share of its length: with a maximum of
    // 12, "slide 6" sets 6.
    scrubber->setMaximumValue(12);
    // The label changes only through this handler, so the tests below also depend on slide sending
    // ValueChanged and not just moving the knob.
    scrubber->addTarget(
        [time](ui::Control& sender) {
            time->setText("frame " + std::to_string(static_cast<int>(static_cast<ui::Slider&>(sender).value())));
        },
        ui::ControlEvent::ValueChanged);
    window_->addSubview(scrubber);

    ASSERT_TRUE(run("remember label frame_time\nslide 6\nexpect-changed label frame_time\n"))
        << runner_->failure();
    EXPECT_EQ(time->text(), "frame 6");

    // No step comes between the two, so the text is the same and the check has to fail. It still
    // reads "frame 6" because the views keep their state from the run before.
    EXPECT_FALSE(run("remember label frame_time\nexpect-changed label frame_time\n"));
    EXPECT_NE(runner_->failure().find("line 2 (expect-changed label frame_time): the accessibility label "
                                      "\"frame_time\" still shows \"frame 6\""),
              std::string::npos)
        << runner_->failure();

    // A slider that lands between two frames shows the lower one.
    EXPECT_TRUE(run("slide 4\nremember label frame_time\nslide 4.7\nexpect-unchanged label frame_time\n"))
        << runner_->failure();
    // The slider stands at 4.7 after the last run, so remember sees "frame 4" before slide moves
    // on to 5. The failure text names both the new text and the remembered one.
    EXPECT_FALSE(run("remember label frame_time\nslide 5\nexpect-unchanged label frame_time\n"));
    EXPECT_NE(runner_->failure().find("line 3 (expect-unchanged label frame_time): the accessibility label "
                                      "\"frame_time\" shows \"frame 5\", not \"frame 4\""),
              std::string::npos)
        << runner_->failure();

    // The remember steps above belonged to earlier runners. With nothing to compare against, the
    // step fails instead of treating the text as changed.
    EXPECT_FALSE(run("expect-changed label frame_time"));
    EXPECT_NE(runner_->failure().find("no earlier remember step"), std::string::npos) << runner_->failure();
    // A label that is missing is reported by remember itself, not later by the comparison.
    EXPECT_FALSE(run("remember label wind_time"));
    EXPECT_NE(runner_->failure().find("no view shows the accessibility label \"wind_time\""), std::string::npos)
        << runner_->failure();
}

// Each row's own switch answers for its text, not the first switch on the
// screen; a text nobody shows is a failure, not a pass.
TEST_F(ScriptRunnerTest, ExpectSwitchReadsTheSwitchOfTheRowThatShowsTheText) {
    // Nothing but their common parent view links a label to its switch. The switch is returned so
    // that the test can flip it later.
    const auto addRow = [this](const std::string& title, double top, bool on) {
        auto row = fnd::make<ui::View>(gfx::Rect{0, top, 320, 40});
        auto label = fnd::make<ui::Label>(gfx::Rect{15, 0, 200, 40});
        label->setText(title);
        row->addSubview(label);
        auto control = fnd::make<ui::Switch>(gfx::Rect{254, 4, 51, 31});
        control->setOn(on);
        row->addSubview(control);
        window_->addSubview(row);
        return control;
    };
    // The two rows are in opposite states, so a step that read the other row's switch would give
    // the wrong answer for both.
    addRow("Weather Stations", 40, false);
    const auto radar = addRow("Radar", 80, true);

    EXPECT_TRUE(run("expect-switch Radar on\nexpect-switch 'Weather Stations' off")) << runner_->failure();
    EXPECT_FALSE(run("expect-switch Radar off"));
    EXPECT_NE(runner_->failure().find("is on"), std::string::npos) << runner_->failure();
    // The switch is changed from code, not by a script, which shows that the step reads its state
    // at the moment it runs.
    radar->setOn(false);
    EXPECT_TRUE(run("expect-switch Radar off")) << runner_->failure();
    EXPECT_FALSE(run("expect-switch Satellite on"));
    EXPECT_NE(runner_->failure().find("no view shows"), std::string::npos) << runner_->failure();
}

// A page control shows no text: the step reads its current page and count,
// and a view of another kind under the label is no page control.
TEST_F(ScriptRunnerTest, ExpectPageReadsThePageControl) {
    auto pages = fnd::make<ui::PageControl>(gfx::Rect{10, 40, 200, 20});
    pages->setNumberOfPages(4);
    // The control counts pages from 0 and the script from 1, so current page 1 is page 2 in the
    // steps below.
    pages->setCurrentPage(1);
    pages->setAccessibilityLabel("legend_pages");
    window_->addSubview(pages);
    auto label = fnd::make<ui::Label>(gfx::Rect{10, 70, 200, 20});
    label->setText("Page 2");
    label->setAccessibilityLabel("page_text");
    window_->addSubview(label);

    EXPECT_TRUE(run("expect-page label legend_pages 2 4")) << runner_->failure();
    // The first line has the wrong page and the second the wrong count. Either one alone is enough
    // to fail, and both give the same description of what is shown.
    for (const char* line : {"expect-page label legend_pages 1 4", "expect-page label legend_pages 2 3"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(run(line));
        EXPECT_NE(runner_->failure().find("the accessibility label \"legend_pages\" shows page 2 of 4"),
                  std::string::npos)
            << runner_->failure();
    }
    // This view exists and its text even names a page, but it is a label, so the step must not
    // accept it.
    EXPECT_FALSE(run("expect-page label page_text 1 1"));
    EXPECT_NE(runner_->failure().find("no page control shows the accessibility label \"page_text\""),
              std::string::npos)
        << runner_->failure();
}

// A titled layer over the map, as the sea temperature is.
class TitledOverlay : public maps::Overlay {
public:
    maps::Coordinate coordinate() const override { return {0, 0}; }
    maps::MapRect boundingMapRect() const override { return maps::MapRect::make(0, 0, 1000, 1000); }
    // The overlay steps look a layer up by this title. The coordinate and the rectangle above do
    // not matter to them.
    std::optional<std::string> title() const override { return "sea_temperature"; }
};

TEST_F(ScriptRunnerTest, ExpectMapTypeAndOverlayReadTheShownMap) {
    // Without a map in the window the step fails with a reason of its own, so a script cannot
    // mistake a missing map for a wrong type.
    EXPECT_FALSE(run("expect-map-type Map"));
    EXPECT_NE(runner_->failure().find("no map is shown"), std::string::npos) << runner_->failure();

    auto map = fnd::make<maps::MapView>(gfx::Rect{0, 40, 320, 400});
    map->setMapType(maps::MapType::Hybrid);
    window_->addSubview(map);
    EXPECT_TRUE(run("expect-map-type Hybrid")) << runner_->failure();
    EXPECT_FALSE(run("expect-map-type Satellite"));
    EXPECT_NE(runner_->failure().find("the map draws Hybrid, not Satellite"), std::string::npos)
        << runner_->failure();

    EXPECT_TRUE(run("expect-no-overlay sea_temperature")) << runner_->failure();
    EXPECT_FALSE(run("expect-overlay sea_temperature"));
    EXPECT_NE(runner_->failure().find("the map carries no overlay titled \"sea_temperature\""),
              std::string::npos)
        << runner_->failure();
    // The map has no delegate here to supply a view for the layer, so being among the map's
    // overlays is enough for expect-overlay. Whether a layer is really drawn is the concern of
    // expect-overlay-covers.
    map->addOverlay(std::make_shared<TitledOverlay>());
    EXPECT_TRUE(run("expect-overlay sea_temperature")) << runner_->failure();
    EXPECT_FALSE(run("expect-no-overlay sea_temperature"));
    EXPECT_NE(runner_->failure().find("the map carries an overlay titled \"sea_temperature\""),
              std::string::npos)
        << runner_->failure();
    map->removeFromSuperview();
}

// A layer over part of the world, drawn in one colour wherever it lies.
class PaintedOverlay : public maps::Overlay {
public:
    // The rectangle is in map coordinates, and it sets both where the layer claims to lie and
    // where its view paints.
    explicit PaintedOverlay(maps::MapRect rect) : rect_(rect) {}
    maps::Coordinate coordinate() const override { return {0, 0}; }
    maps::MapRect boundingMapRect() const override { return rect_; }
    std::optional<std::string> title() const override { return "forecast_picture"; }

private:
    maps::MapRect rect_;
};

class PaintedOverlayView : public maps::OverlayView {
public:
    using maps::OverlayView::OverlayView;
    // The part that was asked for is ignored and the layer's whole rectangle is filled.
    // rectForMapRect converts it from map coordinates to those of the drawing.
    void drawMapRect(const maps::MapRect&, double, gfx::DrawingContext& context) override {
        context.setFillColor(gfx::Color::redColor());
        context.fillRect(rectForMapRect(overlay()->boundingMapRect()));
    }
};

class PaintingDelegate : public maps::MapViewDelegate {
public:
    // The map obtains the view that paints a layer from its delegate; without one the layers below
    // would be carried but not painted.
    std::shared_ptr<maps::OverlayView>
    mapViewViewForOverlay(maps::MapView&, const std::shared_ptr<maps::Overlay>& overlay) override {
        return fnd::make<PaintedOverlayView>(overlay);
    }
};

// What the map draws decides, not where the layer says it lies: a layer over
// the world's west half leaves the east bare, and the sky beyond the world's
// north and south edges needs no layer.
TEST_F(ScriptRunnerTest, ExpectOverlayCoversLooksForPlacesTheLayerLeavesBare) {
    const double world = maps::MapRect::kWorldWidth;
    auto map = fnd::make<maps::MapView>(gfx::Rect{0, 40, 320, 400});
    const auto delegate = std::make_shared<PaintingDelegate>();
    map->setDelegate(delegate);
    window_->addSubview(map);
    auto& loop = fnd::MainLoop::main();

    // The layer covers the full height but just the first half of the width, from 0 to world / 2.
    const auto west = std::make_shared<PaintedOverlay>(maps::MapRect::make(0, 0, world / 2, world));
    map->addOverlay(west);
    // Tiles become ready while the main loop turns. A check made before that could find bare
    // places even under the layer.
    ASSERT_TRUE(loop.pumpUntil([&] { return map->visibleTilesReady(); }));
    EXPECT_FALSE(run("expect-overlay-covers forecast_picture"));
    EXPECT_NE(runner_->failure().find("the overlay titled \"forecast_picture\" is not drawn at"),
              std::string::npos)
        << runner_->failure();
    // The places are given in points of the map. It is 320 wide, so the halves meet at 160, and
    // 160.5 is just inside the bare east.
    EXPECT_NE(runner_->failure().find("(160.5, "), std::string::npos)
        << "the east half: " << runner_->failure();
    // The bracket belongs to the searched text: without it, "0.5, " would also be found inside
    // "160.5, ".
    EXPECT_EQ(runner_->failure().find("(0.5, "), std::string::npos)
        << "the west half: " << runner_->failure();

    // Both layers have the same title, so the half one has to go before the step can be asked
    // about the other.
    map->removeOverlay(west);
    map->addOverlay(std::make_shared<PaintedOverlay>(maps::MapRect::world()));
    // The new layer has to be drawn as well, so the wait is repeated.
    ASSERT_TRUE(loop.pumpUntil([&] { return map->visibleTilesReady(); }));
    EXPECT_TRUE(run("expect-overlay-covers forecast_picture")) << runner_->failure();
    EXPECT_FALSE(run("expect-overlay-covers sea_temperature"));
    EXPECT_NE(runner_->failure().find("the map carries no overlay titled \"sea_temperature\""),
              std::string::npos)
        << runner_->failure();
    map->removeFromSuperview();
}

// The whole text must match: a time is told from an age that only contains
// digits, and a hidden view's text does not count.
TEST_F(ScriptRunnerTest, ExpectMatchNeedsAShownTextOfThatWholeForm) {
    auto time = fnd::make<ui::Label>(gfx::Rect{10, 40, 200, 20});
    time->setText("15 Dec 11:30pm");
    window_->addSubview(time);
    auto hidden = fnd::make<ui::Label>(gfx::Rect{10, 70, 200, 20});
    hidden->setText("Updated 3 min ago");
    hidden->setHidden(true);
    window_->addSubview(hidden);

    // The raw string spares the backslashes from C++ and the single quotes spare them from the
    // script, so the pattern arrives as written.
    EXPECT_TRUE(run(R"(expect-match '\d{1,2} [A-Z][a-z]{2} \d{1,2}:\d\d[ap]m')")) << runner_->failure();
    EXPECT_FALSE(run(R"(expect-match '\d+ min ago')"));
    EXPECT_NE(runner_->failure().find(R"(no view shows a text that matches "\d+ min ago")"), std::string::npos)
        << runner_->failure();
    // The time is only the end of the shown text, so it does not match, and for the same reason
    // the opposite step on the next line passes.
    EXPECT_FALSE(run("expect-match '11:30pm'"));
    EXPECT_TRUE(run("expect-no-match '11:30pm'")) << runner_->failure();
    EXPECT_TRUE(run(R"(expect-no-match '\d+ min ago')")) << "hidden: " << runner_->failure();
    // Once the label shows nothing but the time, both answers turn round.
    time->setText("11:30pm");
    EXPECT_TRUE(run("expect-match '11:30pm'")) << runner_->failure();
    EXPECT_FALSE(run("expect-no-match '11:30pm'"));
    EXPECT_NE(runner_->failure().find(R"(a view shows a text that matches "11:30pm")"), std::string::npos)
        << runner_->failure();
}

// Rows read top to bottom, and the cells of one row left to right.
TEST_F(ScriptRunnerTest, ExpectOrderReadsTheScreenTopToBottomThenLeftToRight) {
    // The labels form two rows, at 40 and 75, with columns at 10 and 110. The reading order is
    // thus Low Tide, 03:10 PST, High Tide, 09:25 PST.
    const struct {
        const char* text;
        gfx::Rect frame;
    } labels[] = {
        {"Low Tide", {10, 40, 90, 20}},
        {"03:10 PST", {110, 40, 90, 20}},
        {"High Tide", {10, 75, 90, 20}},
        {"09:25 PST", {110, 75, 90, 20}},
    };
    for (const auto& shown : labels) {
        auto label = fnd::make<ui::Label>(shown.frame);
        label->setText(shown.text);
        window_->addSubview(label);
    }

    EXPECT_TRUE(run(R"(expect-order "Low Tide" "03:10 PST" "High Tide" "09:25 PST")")) << runner_->failure();
    // The texts need not be neighbours: High Tide lies between these two and is passed over.
    EXPECT_TRUE(run(R"(expect-order "03:10 PST" "09:25 PST")")) << runner_->failure();
    EXPECT_FALSE(run(R"(expect-order "High Tide" "Low Tide")"));
    EXPECT_NE(runner_->failure().find(R"(the text "Low Tide" does not come after the one before it)"),
              std::string::npos)
        << runner_->failure();
    EXPECT_FALSE(run(R"(expect-order "03:10 PST" "Low Tide")")) << "the same row, but to the left";
    EXPECT_FALSE(run(R"(expect-order "Low Tide" "Low Tide")")) << "a text does not come after itself";
    EXPECT_FALSE(run(R"(expect-order "Low Tide" "Slack Water")"));
    EXPECT_NE(runner_->failure().find(R"(no view shows the text "Slack Water")"), std::string::npos)
        << runner_->failure();
}

// A row known only by its form: the tap reaches the row whose whole text
// matches, not one that merely contains the pattern.
TEST_F(ScriptRunnerTest, TapMatchTapsTheViewWhoseWholeTextMatches) {
    std::string tapped;
    const auto addButton = [&](const std::string& title, double y) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({10, y, 240, 30});
        button->setTitle(title, ui::ControlState::Normal);
        // The title is captured by copy because the handler outlives this call, while tapped is a
        // local of the test and lives through the runs below.
        button->addTarget([&tapped, title](ui::Control&) { tapped = title; }, ui::ControlEvent::TouchUpInside);
        window_->addSubview(button);
    };
    // The titles differ where it counts: the first has another offset, and the third goes on after
    // the bracket, so the middle one alone matches as a whole.
    addButton("Tue 15 Dec 12 PM UTC (+0 hrs)", 40);
    addButton("Tue 15 Dec 3 PM UTC (+3 hrs)", 80);
    addButton("Tue 15 Dec 3 PM UTC (+3 hrs) again", 120);

    EXPECT_TRUE(run(R"(tap-match '.* \(\+3 hrs\)')")) << runner_->failure();
    EXPECT_EQ(tapped, "Tue 15 Dec 3 PM UTC (+3 hrs)");
    EXPECT_FALSE(run(R"(tap-match '\(\+6 hrs\)')"));
    // The raw string needs the delimiter x because the text contains a bracket followed by a
    // quote, which would end a plain one.
    EXPECT_NE(runner_->failure().find(R"x(no view shows a text that matches "\(\+6 hrs\)")x"), std::string::npos)
        << runner_->failure();
}

TEST_F(ScriptRunnerTest, WaitNoLastsUntilTheTextHasGoneFromTheScreen) {
    auto closing = fnd::make<ui::Label>(gfx::Rect{10, 40, 200, 20});
    closing->setText("Add Wind");
    window_->addSubview(closing);
    // Nothing removes the label, so the step uses up the default limit of 0.1 s and fails.
    EXPECT_FALSE(run("wait-no 'Add Wind'"));
    EXPECT_NE(runner_->failure().find("a view still shows the text \"Add Wind\" after 0.1 s"), std::string::npos)
        << runner_->failure();

    // The removal is only queued here and happens when the main loop turns, so wait-no has to keep
    // the loop running while it waits. Blocking the thread would leave the label in place until
    // the limit.
    fnd::MainLoop::main().post([closing] { closing->removeFromSuperview(); });
    EXPECT_TRUE(run("wait-no 'Add Wind'")) << runner_->failure();
}

TEST_F(ScriptRunnerTest, TheLimitScaleStretchesGivenAndDefaultWaits) {
    // No view shows Gusts, so the wait lasts its full limit. The limit given in the script is
    // stretched as well: 0.05 * 3 = 0.15.
    EXPECT_FALSE(run("wait Gusts 0.05", 3));
    EXPECT_NE(runner_->failure().find("after 0.15 s"), std::string::npos) << runner_->failure();
    // Without a limit in the script the one from run() is scaled, 0.1 * 2 = 0.2, and the failure
    // text states the stretched value.
    EXPECT_FALSE(run("wait Gusts", 2));
    EXPECT_NE(runner_->failure().find("after 0.2 s"), std::string::npos) << runner_->failure();
}

} // namespace script_runner_test
