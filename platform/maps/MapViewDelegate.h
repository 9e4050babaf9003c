#pragma once

#include <memory>
#include <vector>

namespace ui {
class Control;
}

namespace maps {

class Annotation;
class AnnotationView;
class MapView;
class Overlay;
class OverlayView;

// What a map view asks of and tells its owner, on the main thread. Every
// callback is optional.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // Before the shown region starts to change (a move by code, a drag, a
    // pinch, a change of the map's size) and once it has settled: after the
    // animation's duration for an animated move, on a later turn of the main
    // loop for the others. Several changes in a row make one pair.
    virtual void mapViewRegionWillChangeAnimated([[maybe_unused]] MapView& mapView,
                                                 [[maybe_unused]] bool animated) {}
    virtual void mapViewRegionDidChangeAnimated([[maybe_unused]] MapView& mapView,
                                                [[maybe_unused]] bool animated) {}

    // The view for an annotation about to be shown; none makes the map use
    // its own (a pin, or the user-location dot). Views can come from the
    // map's reuse queue (MapView::dequeueReusableAnnotationViewWithIdentifier).
    virtual std::shared_ptr<AnnotationView>
    mapViewViewForAnnotation([[maybe_unused]] MapView& mapView,
                             [[maybe_unused]] const std::shared_ptr<Annotation>& annotation) {
        return nullptr;
    }
    // The views just placed on the map, on top of the others.
    virtual void
    mapViewDidAddAnnotationViews([[maybe_unused]] MapView& mapView,
                                 [[maybe_unused]] const std::vector<std::shared_ptr<AnnotationView>>& views) {
    }
    virtual void
    mapViewDidSelectAnnotationView([[maybe_unused]] MapView& mapView,
                                   [[maybe_unused]] const std::shared_ptr<AnnotationView>& view) {}
    virtual void
    mapViewDidDeselectAnnotationView([[maybe_unused]] MapView& mapView,
                                     [[maybe_unused]] const std::shared_ptr<AnnotationView>& view) {}
    // A control in the map's own callout was tapped (its accessory views).
    virtual void mapViewAnnotationViewCalloutAccessoryControlTapped([[maybe_unused]] MapView& mapView,
                                                                    [[maybe_unused]] AnnotationView& view,
                                                                    [[maybe_unused]] ui::Control& control) {}

    // The view that draws an overlay; none leaves the overlay undrawn.
    virtual std::shared_ptr<OverlayView>
    mapViewViewForOverlay([[maybe_unused]] MapView& mapView,
                          [[maybe_unused]] const std::shared_ptr<Overlay>& overlay) {
        return nullptr;
    }
};

} // namespace maps
