#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/maps/StandardCalloutView.h"
#include "platform/maps/UserLocation.h"
#include "platform/maps/UserLocationView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace map_view_annotation_test {

using maps_test::Place;
using velmora::test::EventLog;

// A marker that can refuse changes of its selection, as markers whose
// callout is being touched do.
class FrozenView : public maps::AnnotationView {
public:
    using maps::AnnotationView::AnnotationView;
    bool frozen = false;
    void setSelected(bool selected, bool animated) override {
        if (!frozen) {
            maps::AnnotationView::setSelected(selected, animated);
        }
    }
};

class MapViewAnnotationTest : public maps_test::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        map->setRegion({{54.2, 8.0}, {1, 1}});
        settle();
        delegate->events.clear();
    }
    std::shared_ptr<Place> place(const std::string& name, maps::Coordinate coordinate) {
        auto created = std::make_shared<Place>(name, coordinate);
        map->addAnnotation(created);
        return created;
    }
    gfx::Point windowPointOf(const std::shared_ptr<maps::Annotation>& annotation) {
        return map->convertCoordinateToPoint(annotation->coordinate(), nullptr);
    }
};

TEST_F(MapViewAnnotationTest, ViewsComeInOneBatchOnTheirCoordinatesAndOnlyNearTheVisibleArea) {
    auto helgoland = place("helgoland", {54.18, 7.89});
    auto sylt = place("sylt", {54.9, 8.3});
    auto faraway = place("faraway", {-33.9, 18.4});
    EXPECT_EQ(map->viewForAnnotation(helgoland), nullptr);
    settle();
    EXPECT_EQ(delegate->events, EventLog({"view for helgoland", "view for sylt", "added helgoland sylt"}));
    auto view = map->viewForAnnotation(helgoland);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->center(), map->convertCoordinateToPoint(helgoland->coordinate(), map.get()));
    EXPECT_EQ(map->viewForAnnotation(faraway), nullptr);
    EXPECT_EQ(map->annotations().size(), 3u);
    // Sylt lies just north of the visible area, near enough for a view.
    EXPECT_EQ(map->annotationsInMapRect(map->visibleMapRect()).size(), 1u);

    // A centre offset moves the view off its point; a moved annotation takes
    // its view along at the next layout.
    view->setCenterOffset({0, -10});
    helgoland->moveTo({54.3, 7.9});
    map->layoutIfNeeded();
    const gfx::Point point = map->convertCoordinateToPoint(helgoland->coordinate(), map.get());
    EXPECT_EQ(view->center(), gfx::Point(point.x, point.y - 10));
}

TEST_F(MapViewAnnotationTest, ViewsThatLeaveTheMapAreReusedByIdentifier) {
    auto helgoland = place("helgoland", {54.18, 7.89});
    settle();
    auto first = map->viewForAnnotation(helgoland);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->accessibilityLabel(), "helgoland") << "a marker reads out what it marks";
    map->selectAnnotation(helgoland, false);
    map->removeAnnotation(helgoland);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(first->isSelected());

    // The delegate takes the queued view for the next place.
    auto sylt = place("sylt", {54.9, 8.3});
    settle();
    EXPECT_EQ(map->viewForAnnotation(sylt), first);
    EXPECT_EQ(first->annotation(), sylt);
    EXPECT_EQ(first->accessibilityLabel(), "sylt");
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("place"), nullptr);
    // A label of the owner's own stays through a change of annotation.
    first->setAccessibilityLabel("island");
    first->setAnnotation(helgoland);
    EXPECT_EQ(first->accessibilityLabel(), "island");
    first->setAnnotation(sylt);

    // Moving away queues it again; coming back takes it out again.
    map->setCenterCoordinate({-33.9, 18.4}, false);
    settle();
    EXPECT_EQ(map->viewForAnnotation(sylt), nullptr);
    map->setCenterCoordinate({54.2, 8.0}, false);
    settle();
    EXPECT_EQ(map->viewForAnnotation(sylt), first);
}

TEST_F(MapViewAnnotationTest, TapsSelectAndDeselect) {
    auto helgoland = place("helgoland", {54.18, 7.89});
    auto sylt = place("sylt", {54.5, 8.3});
    settle();
    delegate->events.clear();
    ui::Driver driver(window);

    driver.tapPoint(windowPointOf(helgoland));
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{helgoland});
    EXPECT_TRUE(map->viewForAnnotation(helgoland)->isSelected());
    driver.tapPoint(windowPointOf(sylt));
    driver.tapPoint({20, 500});
    EXPECT_EQ(delegate->events,
              EventLog({"select helgoland", "deselect helgoland", "select sylt", "deselect sylt"}));
    EXPECT_TRUE(map->selectedAnnotations().empty());

    // A view that is not enabled cannot be selected by a tap, but code can.
    delegate->events.clear();
    map->viewForAnnotation(sylt)->setEnabled(false);
    driver.tapPoint(windowPointOf(sylt));
    EXPECT_EQ(delegate->events, EventLog{});
    map->selectAnnotation(sylt, false);
    EXPECT_EQ(delegate->events, EventLog({"select sylt"}));
}

// A screen that takes its callout's annotation off when the selection moves
// shortens the map's list under the tap: the tapped marker is still the one
// selected, not the one after it in the list (the callout stood before the
// markers, as it does once they have been loaded again).
TEST_F(MapViewAnnotationTest, ATapSelectsItsMarkerWhileTheDelegateTakesAnotherAnnotationOff) {
    auto callout = place("callout", {54.3, 8.1});
    auto helgoland = place("helgoland", {54.18, 7.89});
    auto sylt = place("sylt", {54.5, 8.3});
    auto amrum = place("amrum", {54.4, 7.8});
    settle();
    map->selectAnnotation(helgoland, false);
    delegate->afterDeselect = [&callout](maps::MapView& mapView) { mapView.removeAnnotation(callout); };
    delegate->events.clear();

    ui::Driver(window).tapPoint(windowPointOf(sylt));
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{sylt});
    EXPECT_EQ(delegate->events, EventLog({"deselect helgoland", "select sylt"}));
    EXPECT_FALSE(map->viewForAnnotation(amrum)->isSelected());
}

TEST_F(MapViewAnnotationTest, AViewMayRefuseToLookDeselected) {
    delegate->makeView = [](maps::MapView&, const std::shared_ptr<maps::Annotation>& annotation) {
        auto view = fnd::make<FrozenView>(annotation, "frozen");
        view->setFrame({0, 0, 30, 30});
        return view;
    };
    auto helgoland = place("helgoland", {54.18, 7.89});
    settle();
    map->selectAnnotation(helgoland, true);
    auto view = std::static_pointer_cast<FrozenView>(map->viewForAnnotation(helgoland));
    view->frozen = true;
    ui::Driver(window).tapPoint({20, 500});
    // The map deselects and says so; the view keeps its look.
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_TRUE(view->isSelected());
    EXPECT_EQ(delegate->events.back(), "deselect helgoland");
}

TEST_F(MapViewAnnotationTest, HitTestingTellsTheBareMapFromViewsAndControls) {
    auto helgoland = place("helgoland", {54.18, 7.89});
    settle();
    auto view = map->viewForAnnotation(helgoland);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 10, 10});
    view->addSubview(button);
    map->layoutIfNeeded();
    struct Case {
        const char* name;
        gfx::Point point;
        bool surface;
        bool inAnnotationView;
        bool control;
    };
    const gfx::Point center = view->center();
    const Case cases[] = {
        {"bare map", {20, 500}, true, false, false},
        {"annotation view", {center.x + 5, center.y + 5}, false, true, false},
        {"control in the view", {center.x - 5, center.y - 5}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = map->hitTest(c.point);
        ASSERT_TRUE(hit);
        EXPECT_EQ(map->isMapSurface(hit.get()), c.surface);
        EXPECT_EQ(map->annotationViewContaining(hit.get()) == view, c.inAnnotationView);
        EXPECT_EQ(std::dynamic_pointer_cast<ui::Control>(hit) != nullptr, c.control);
    }
}

TEST_F(MapViewAnnotationTest, TheMapsOwnViewsAndCalloutForAnnotationsWithoutAView) {
    delegate->makeView = [](maps::MapView&, const std::shared_ptr<maps::Annotation>&) { return nullptr; };
    auto helgoland = place("helgoland", {54.18, 7.89});
    maps::LocationProvider::shared().deliverLocation({{54.1, 8.1}, 0, 5});
    map->setShowsUserLocation(true);
    settle();
    settle();
    auto pin = std::dynamic_pointer_cast<maps::PinAnnotationView>(map->viewForAnnotation(helgoland));
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->canShowCallout());
    auto dot = map->viewForAnnotation(map->userLocation());
    ASSERT_TRUE(std::dynamic_pointer_cast<maps::UserLocationView>(dot));
    EXPECT_EQ(dot->center(), map->convertCoordinateToPoint({54.1, 8.1}, map.get()));
    EXPECT_TRUE(map->isUserLocationVisible());

    // The pin's callout shows the title; its accessory reaches the delegate.
    auto info = ui::Button::buttonWithType(ui::ButtonType::InfoLight);
    info->setFrame({0, 0, 22, 22});
    pin->setRightCalloutAccessoryView(info);
    ui::Driver driver(window);
    driver.tapPoint(windowPointOf(helgoland).offsetBy(0, -10));
    auto callout = driver.findOfType<maps::StandardCalloutView>();
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->titleLabel()->text(), "helgoland");
    EXPECT_NEAR(callout->frame().maxY(), pin->frame().minY(), 1e-9);
    EXPECT_TRUE(driver.tap(info));
    EXPECT_EQ(delegate->events.back(), "accessory helgoland Button");
    driver.tapPoint({20, 500});
    EXPECT_FALSE(driver.findOfType<maps::StandardCalloutView>());
}

TEST_F(MapViewAnnotationTest, TheDelegateMayChangeAnnotationsWhileViewsAreMade) {
    auto callout = std::make_shared<Place>("callout", maps::Coordinate{54.18, 7.89});
    auto helgoland = place("helgoland", {54.18, 7.89});
    settle();
    // Selecting adds a second annotation at the same place, as callouts do;
    // its view comes on a later turn and goes to the front.
    delegate->makeView = nullptr;
    map->selectAnnotation(helgoland, false);
    map->addAnnotation(callout);
    map->addAnnotation(callout);
    settle();
    auto view = map->viewForAnnotation(callout);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview()->subviews().back(), view);
    map->removeAnnotations({callout, helgoland});
    EXPECT_EQ(delegate->events.back(), "deselect helgoland");
    EXPECT_TRUE(map->annotations().empty());
    EXPECT_EQ(view->superview(), nullptr);
}

} // namespace map_view_annotation_test
