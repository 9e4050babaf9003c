/*
 * Exercises the callout shown for a map pin: a container with a tap area behind its content, the
 * content's buttons and labels, and the pin whose selection can be frozen. The tests act as the
 * user would, through hit tests and control events, and move time forward with advance to watch
 * the lock end. A tap on the container goes out through the map's delegate, while the content's
 * buttons post notifications. Rendered pixels and label truncation check what is seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/map/AccessorizedCalloutMapAnnotationView.h"
#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/GenericAnnotationView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/ui/UiTestSupport.h"

namespace callout_views_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// Keeps the accessory taps reported to the map's delegate, in order of arrival. The pointers are
// raw and used only for identity, so the views have to outlive the comparisons; the test holds
// them in locals.
class AccessoryTaps : public maps::MapViewDelegate {
public:
    void mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView&, maps::AnnotationView& view,
                                                            ui::Control& control) override {
        taps.push_back({&view, &control});
    }
    std::vector<std::pair<maps::AnnotationView*, ui::Control*>> taps;
};

class CalloutViewsTest : public velmora::test::UiTest {
protected:
    // Builds a container at a fixed place. The content height is set before the annotation is
    // assigned again, so that assignment already runs with the final height.
    static std::shared_ptr<AccessorizedCalloutMapAnnotationView> container(double contentHeight) {
        auto anchor = CalloutMapAnnotation::initWithLatitude(54.2, 8.0);
        auto view = AccessorizedCalloutMapAnnotationView::initWithAnnotation(anchor, "CalloutAnnotation1");
        view->setContentHeight(contentHeight);
        view->setAnnotation(anchor);
        return view;
    }
};

// The tap area is the content height less 75 points: 120 leaves 45, 185 leaves 110 and 150 leaves
// 75. The width and both offsets stay the same at each height.
TEST_F(CalloutViewsTest, ContainerGeometryFollowsTheContentHeight) {
    struct Case {
        double height;
        double accessoryHeight;
    };
    for (const Case c : {Case{120, 45}, Case{185, 110}, Case{150, 75}}) {
        SCOPED_TRACE(c.height);
        auto view = container(c.height);
        auto host = fnd::make<ui::View>(gfx::Rect(0, 0, 320, 480));
        host->addSubview(view);
        EXPECT_EQ(view->frame().size, gfx::Size(180, c.height));
        EXPECT_EQ(view->contentView()->frame(), gfx::Rect(0, 3, 180, c.height));
        EXPECT_EQ(view->accessory()->frame(), gfx::Rect(0, 0, 180, c.accessoryHeight));
        EXPECT_EQ(view->subviews().front(), view->accessory()) << "the tap area lies behind the content";
        EXPECT_EQ(view->centerOffset(), gfx::Point(0, -85));
        EXPECT_EQ(view->offsetFromParent(), gfx::Point(8, -8));
        EXPECT_FALSE(view->isEnabled()) << "the map never selects the container";
    }
    // The coordinate has to follow the two setters rather than the values given at creation, and
    // an anchor that was given no title reports none.
    auto anchor = CalloutMapAnnotation::initWithLatitude(1, 2);
    anchor->setLatitude(-33.9);
    anchor->setLongitude(18.4);
    EXPECT_DOUBLE_EQ(anchor->coordinate().latitude, -33.9);
    EXPECT_DOUBLE_EQ(anchor->coordinate().longitude, 18.4);
    EXPECT_FALSE(anchor->title());
}

// A touch on the tap area freezes the parent's selection and makes every
// other annotation view inert for one second; then the map selects the
// parent's annotation again. The lowest 75 points are not the tap area.
TEST_F(CalloutViewsTest, TouchingTheTapAreaLocksTheSelectionForOneSecond) {
    auto map = fnd::make<maps::MapView>(gfx::Rect(0, 0, 320, 480));
    auto taps = std::make_shared<AccessoryTaps>();
    map->setDelegate(taps);
    // This is the only annotation added to the map; the views below are made by hand, so the
    // selection checked at the end can only be this one.
    auto spot = CalloutMapAnnotation::initWithLatitude(54.2, 8.0);
    map->addAnnotation(spot);
    auto parent = GenericAnnotationView::initWithAnnotation(spot, "onsiteReportPin");
    auto other =
        GenericAnnotationView::initWithAnnotation(CalloutMapAnnotation::initWithLatitude(54, 8), "Pin");
    auto callout = container(185);
    callout->setParentAnnotationView(parent);
    callout->setMapView(map);
    // The three views share one superview, because the lock acts on the callout's siblings.
    auto layer = fnd::make<ui::View>(gfx::Rect(0, 0, 320, 480));
    layer->addSubview(parent);
    layer->addSubview(other);
    layer->addSubview(callout);

    // With a height of 185 the tap area ends at 110. This point, at y 155, lies below it, so the
    // hit test must leave the parent and its sibling alone.
    EXPECT_NE(callout->hitTest({90, 185 - 30}), callout->accessory());
    EXPECT_FALSE(parent->preventSelectionChange());
    EXPECT_TRUE(other->isEnabled());

    // The hit test is itself the touch here: asking for the view at y 40 starts the lock, before
    // any control event is sent. A stray call to hitTest in this test would change its state.
    EXPECT_EQ(callout->hitTest({90, 40}), callout->accessory());
    EXPECT_TRUE(parent->preventSelectionChange());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(parent->isEnabled());
    parent->setSelected(true, false);
    EXPECT_FALSE(parent->isSelected()) << "frozen";
    // 0.9 and then 0.2 seconds more, 1.1 in all, fall on either side of the one second limit.
    advance(0.9);
    EXPECT_TRUE(parent->preventSelectionChange());
    EXPECT_FALSE(other->isEnabled());
    advance(0.2);
    EXPECT_FALSE(parent->preventSelectionChange());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(callout->isEnabled()) << "the container is one of the siblings and is enabled too";
    // Stops the test on an empty list, where front() would be undefined.
    ASSERT_EQ(map->selectedAnnotations().size(), 1u);
    EXPECT_EQ(map->selectedAnnotations().front(), spot);

    // A cancelled touch counts as a tap just like a finished one, so two entries arrive. They name
    // the parent's view, not the container, as the annotation view that was tapped.
    callout->accessory()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    callout->accessory()->sendActionsForControlEvents(ui::ControlEvent::TouchCancel);
    ASSERT_EQ(taps->taps.size(), 2u);
    EXPECT_EQ(taps->taps.front().first, parent.get());
    EXPECT_EQ(taps->taps.front().second, callout->accessory().get());

    callout->setMapView(nullptr);
    callout->accessory()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(taps->taps.size(), 2u) << "without a map the tap is dropped";
}

// Loading an interface file that does not exist gives null instead of a view. A notification whose
// object is not text is recorded as an empty string, so it would fail the comparison of names.
TEST_F(CalloutViewsTest, EachButtonPostsItsOwnName) {
    auto content = CalloutView::loadFromInterfaceFile("calloutView1");
    ASSERT_TRUE(content);
    EXPECT_FALSE(CalloutView::loadFromInterfaceFile("calloutView9"));
    std::vector<std::string> posted;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, CalloutView::kAnnotationButtonAction,
        [&](const fnd::Notification& note) { posted.push_back(fnd::textValue(note.object).value_or("")); });
    for (const auto& button :
         {content->button1(), content->button2(), content->button3(), content->button4()}) {
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // The handler writes to a local vector and the center is shared by the whole process, so the
    // observer has to go before the vector does.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posted, (std::vector<std::string>{"button1", "button2", "button3", "button4"}));
}

// A 200 x 100 bubble: the body from y 0 to 85, the pointer's tip at
// (100, 100).
TEST_F(CalloutViewsTest, TheBubbleIsABodyWithAPointerBelowIt) {
    auto content = CalloutView::initWithFrame({0, 0, 200, 100});
    // With a clear background, a pixel can match the bubble's colour only where the bubble itself
    // was drawn.
    content->setBackgroundColor(gfx::Color::clearColor());
    auto image = ui::Renderer(2).render(*content);
    ASSERT_TRUE(image);
    const gfx::Color bubble = gfx::Color::withRGB(0, 0, 0, 0.75);
    struct Case {
        const char* name;
        double x, y;
        bool drawn;
    };
    // The probes at y 95 are both under the body: x 100 hits the pointer and x 85 misses it, which
    // bounds its width. The probe at 0.2 shows that the corner is not filled.
    for (const Case c :
         {Case{"body", 10, 80, true}, Case{"below the body", 10, 90, false}, Case{"pointer", 100, 95, true},
          Case{"beside the pointer", 85, 95, false}, Case{"corner", 0.2, 0.2, false}}) {
        SCOPED_TRACE(c.name);
        // The renderer draws two pixels to a point, so the point (10, 80) is read at pixel (20,
        // 160).
        const int x = static_cast<int>(c.x * 2), y = static_cast<int>(c.y * 2);
        EXPECT_EQ(pixelIs(*image, x, y, bubble, 8), c.drawn) << describePixel(*image, x, y);
    }
}

// What the callouts show at their longest in the stand-in's world stays
// whole: the buttons' titles, the wind line and the run, and an onsite
// report's title, empty line and time.
TEST_F(CalloutViewsTest, TheTextsOfEachCalloutFitTheirPlaces) {
    const std::string report = "Steady side-shore, small chop.  Launch from the north end";
    for (const char* name : {"calloutView", "calloutView1", "calloutView2"}) {
        SCOPED_TRACE(name);
        auto content = CalloutView::loadFromInterfaceFile(name);
        ASSERT_TRUE(content);
        content->calloutLabel1()->setText("Saint Tamena Lighthouse");
        content->calloutLabel2()->setText("WNW 18 mph, gusting 29 (302\u00b0)");
        content->calloutLabel3()->setText("Mon 14 Dec 4 PM");
        content->calloutLabel4()->setText("Best Forecast 00Z Mon 14 Dec 2026");
        content->calloutOnsiteReportLabel()->setText(report + "\r\n\r\n12/15/26, 6:05:00 AM GMT-08:00");
        const std::vector<std::pair<std::string, std::string>> titles = {
            {"More", "button1"}, {"Forecast", "button2"}, {"Save Spot", "button3"}, {"Graph", "button4"}};
        const std::shared_ptr<ui::Button> buttons[] = {content->button1(), content->button2(),
                                                       content->button3(), content->button4()};
        // The titles and the buttons run in the same order, since they are matched by index.
        for (std::size_t i = 0; i < titles.size(); ++i) {
            buttons[i]->setTitle(titles[i].first);
        }
        // Whole from the start (a screen is looked at, and measured, before
        // it is first drawn) and after drawing, which sets the fonts again.
        const auto expectWhole = [&](const char* stage) {
            SCOPED_TRACE(stage);
            for (const auto& label : {content->calloutLabel1(), content->calloutLabel2(),
                                      content->calloutLabel3(), content->calloutLabel4(),
                                      content->calloutOnsiteReportLabel()}) {
                EXPECT_FALSE(label->isTruncated()) << label->text() << " is cut in " << label->frame();
            }
            for (const auto& button : buttons) {
                // The title label is measured only after a layout pass, so its frame belongs to
                // the title set above.
                button->layoutIfNeeded();
                EXPECT_FALSE(button->titleLabel()->isTruncated()) << button->currentTitle() << " is cut";
            }
        };
        expectWhole("before drawing");
        ASSERT_TRUE(ui::Renderer(2).render(*content));
        expectWhole("drawn");
    }
}

// The freeze holds in both directions: a selected pin cannot be deselected, just as the test above
// shows that an unselected one cannot be selected. The same call works once the freeze is lifted.
TEST_F(CalloutViewsTest, AFrozenPinKeepsItsSelection) {
    auto pin = GenericAnnotationView::initWithAnnotation(CalloutMapAnnotation::initWithLatitude(0, 0),
                                                         "onsiteReportPin");
    pin->setSelected(true, false);
    pin->setPreventSelectionChange(true);
    pin->setSelected(false, false);
    EXPECT_TRUE(pin->isSelected());
    pin->setPreventSelectionChange(false);
    pin->setSelected(false, false);
    EXPECT_FALSE(pin->isSelected());
}

} // namespace callout_views_test
