/*
 * Builds the fixture that map tests run on and turns the map's delegate calls into short text
 * events that a test can compare as one list. SetUp puts a map in a window with the recording
 * delegate attached, and the delegate writes lines while the map works. Much of that work is
 * posted to the main loop, so a test changes the map, calls settle() or pump(), and then reads the
 * events in order.
 */
#include "MapTestSupport.h"

#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationProvider.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace maps_test {

void RecordingDelegate::mapViewRegionWillChangeAnimated(maps::MapView&, bool animated) {
    events.push_back(animated ? "will change animated" : "will change");
}

void RecordingDelegate::mapViewRegionDidChangeAnimated(maps::MapView&, bool animated) {
    events.push_back(animated ? "did change animated" : "did change");
}

// An annotation that is not a Place gets null and leaves no event, so the map falls back to its
// own view for it, such as the user location's.
std::shared_ptr<maps::AnnotationView>
RecordingDelegate::mapViewViewForAnnotation(maps::MapView& mapView,
                                            const std::shared_ptr<maps::Annotation>& annotation) {
    auto place = std::dynamic_pointer_cast<Place>(annotation);
    if (!place) {
        return nullptr;
    }
    // Recorded before makeView is asked, so tests with their own views see the same line.
    events.push_back("view for " + place->name());
    if (makeView) {
        return makeView(mapView, annotation);
    }
    auto view = mapView.dequeueReusableAnnotationViewWithIdentifier("place");
    if (view) {
        // A reused view still carries its former annotation, so it must be given the new one.
        view->setAnnotation(annotation);
    } else {
        view = fnd::make<maps::AnnotationView>(annotation, "place");
        view->setFrame({0, 0, 20, 20});
        view->setBackgroundColor(gfx::Color::redColor());
    }
    return view;
}

void RecordingDelegate::mapViewDidAddAnnotationViews(
    maps::MapView&, const std::vector<std::shared_ptr<maps::AnnotationView>>& views) {
    std::string line = "added";
    for (const auto& view : views) {
        line += " " + nameOf(*view);
    }
    // One line for the whole batch, for example "added helgoland sylt", so a test can tell one
    // batch from two.
    events.push_back(line);
}

void RecordingDelegate::mapViewDidSelectAnnotationView(maps::MapView&,
                                                       const std::shared_ptr<maps::AnnotationView>& view) {
    events.push_back("select " + nameOf(*view));
}

void RecordingDelegate::mapViewDidDeselectAnnotationView(maps::MapView& mapView,
                                                         const std::shared_ptr<maps::AnnotationView>& view) {
    // Recorded first, so events that afterDeselect causes come after this one.
    events.push_back("deselect " + nameOf(*view));
    if (afterDeselect) {
        afterDeselect(mapView);
    }
}

void RecordingDelegate::mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView&,
                                                                           maps::AnnotationView& view,
                                                                           ui::Control& control) {
    events.push_back("accessory " + nameOf(view) + " " + control.className());
}

std::shared_ptr<maps::OverlayView>
RecordingDelegate::mapViewViewForOverlay(maps::MapView&, const std::shared_ptr<maps::Overlay>& overlay) {
    events.push_back("view for overlay");
    return makeOverlayView ? makeOverlayView(overlay) : nullptr;
}

std::string nameOf(const maps::AnnotationView& view) {
    auto place = std::dynamic_pointer_cast<Place>(view.annotation());
    return place ? place->name() : "?";
}

void MapTest::SetUp() {
    UiTest::SetUp();
    // The provider is shared between tests, so a location left by an earlier one must go before
    // the map is made.
    maps::LocationProvider::shared().reset();
    window = showWindow();
    map = fnd::make<maps::MapView>(window->bounds());
    delegate = std::make_shared<RecordingDelegate>();
    map->setDelegate(delegate);
    window->addSubview(map);
    window->layoutIfNeeded();
    settle();
}

void MapTest::TearDown() {
    // The map and window go before the base class takes down what they run on.
    map.reset();
    window.reset();
    maps::LocationProvider::shared().reset();
    UiTest::TearDown();
}

bool MapTest::pump(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(done);
}

void MapTest::settle() {
    fnd::MainLoop::main().runPending();
    // The second pass gives work posted during the first its turn; longer chains need another
    // settle() or a pump().
    fnd::MainLoop::main().runPending();
}

} // namespace maps_test
