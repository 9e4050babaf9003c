#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/maps/Annotation.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "support/ui/UiTestSupport.h"

namespace maps_test {

// A named place on the map.
class Place : public maps::Annotation {
public:
    Place(std::string name, maps::Coordinate coordinate) : name_(std::move(name)), coordinate_(coordinate) {}
    maps::Coordinate coordinate() const override { return coordinate_; }
    std::optional<std::string> title() const override { return name_; }
    void moveTo(maps::Coordinate coordinate) { coordinate_ = coordinate; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    maps::Coordinate coordinate_;
};

// Records what the map tells it; makes 20 x 20 views with the reuse
// identifier "place" (taken from the queue when one waits) unless
// `makeView` says otherwise.
class RecordingDelegate : public maps::MapViewDelegate {
public:
    velmora::test::EventLog events;
    std::function<std::shared_ptr<maps::AnnotationView>(maps::MapView&,
                                                        const std::shared_ptr<maps::Annotation>&)>
        makeView;
    std::function<std::shared_ptr<maps::OverlayView>(const std::shared_ptr<maps::Overlay>&)> makeOverlayView;
    // Runs after a deselection is recorded, as a screen that tidies up then.
    std::function<void(maps::MapView&)> afterDeselect;

    void mapViewRegionWillChangeAnimated(maps::MapView&, bool animated) override;
    void mapViewRegionDidChangeAnimated(maps::MapView&, bool animated) override;
    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView& mapView,
                             const std::shared_ptr<maps::Annotation>& annotation) override;
    void
    mapViewDidAddAnnotationViews(maps::MapView&,
                                 const std::vector<std::shared_ptr<maps::AnnotationView>>& views) override;
    void mapViewDidSelectAnnotationView(maps::MapView&,
                                        const std::shared_ptr<maps::AnnotationView>& view) override;
    void mapViewDidDeselectAnnotationView(maps::MapView&,
                                          const std::shared_ptr<maps::AnnotationView>& view) override;
    void mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView&, maps::AnnotationView& view,
                                                            ui::Control& control) override;
    std::shared_ptr<maps::OverlayView>
    mapViewViewForOverlay(maps::MapView&, const std::shared_ptr<maps::Overlay>& overlay) override;
};

// The name of the place a view shows, or "?".
std::string nameOf(const maps::AnnotationView& view);

// Each test starts on a phone (scale 2) with a map of the whole screen in a
// window, its delegate recording.
class MapTest : public velmora::test::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs posted work until `done` (or a few seconds).
    static bool pump(const std::function<bool()>& done);
    // Runs what is posted now.
    static void settle();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<maps::MapView> map;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace maps_test
