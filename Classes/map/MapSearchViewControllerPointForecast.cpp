// The forecast map's tap on the bare map: it drops a forecast point and
// selects it, or closes what was open when the finger went down.
#include <typeinfo>

#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/MapCalloutLayer.h"
#include "Classes/map/MapForecastPictureLayer.h"
#include "Classes/map/MapPointForecastLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormViewController.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/MapView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

void MapSearchViewController::watchSelectionAtTouchDown() {
    if (!touchTracker_) {
        return;
    }
    const std::weak_ptr<MapSearchViewController> weak = self();
    touchTracker_->setTouchesBeganCallback([weak](const ui::Touch&) {
        if (const auto screen = weak.lock(); screen && screen->mapView_) {
            screen->hadSelectionAtTouchDown_ = !screen->mapView_->selectedAnnotations().empty();
        }
    });
}

// ---- the tap on the bare map ----------------------------------------------------------------

void MapSearchViewController::handleHoldGesture(ui::TapGestureRecognizer& recognizer) {
    if (!mapView_) {
        return;
    }
    const gfx::Point point = recognizer.locationInView(mapView_.get());
    const auto hit = mapView_->hitTest(point);
    if (mapView_->annotationViewContaining(hit.get())) {
        // The map's own selection answers taps on markers.
        return;
    }
    if (!mapView_->isMapSurface(hit.get()) || recognizer.state() != ui::GestureState::Ended ||
        !isForecastMode(mode_) || dragInProgress_) {
        return;
    }
    // The map has already dropped its selection for this tap; the tap still
    // only closes what was open when the finger went down.
    const bool hadSelection = std::exchange(hadSelectionAtTouchDown_, false);
    if (const auto selected = mapView_->selectedAnnotations(); !selected.empty() || hadSelection) {
        if (!selected.empty()) {
            mapView_->deselectAnnotation(selected.front(), true);
        }
        return;
    }

    std::vector<std::shared_ptr<maps::Annotation>> removed;
    for (const auto& annotation : mapView_->annotations()) {
        const maps::Annotation& object = *annotation;
        const auto& type = typeid(object);
        if (type == typeid(KRSpot)) {
            const auto& spot = static_cast<const KRSpot&>(*annotation);
            if (spot.spotID() == 0 && spot.favSpotID() == 0) {
                removed.push_back(annotation);
            }
        } else if (type == typeid(CalloutMapAnnotation)) {
            removed.push_back(annotation);
        }
    }
    if (!removed.empty()) {
        mapView_->removeAnnotations(removed);
        if (const auto menu = OptionsMenuBuilder::installNoDetail()) {
            if (const auto container = menuContainerViewController()) {
                container->setRightMenuViewController(fnd::make<ui::NavigationController>(menu));
            }
        }
        return;
    }

    // Without the area's models the map has no step to ask a point's values
    // for: the message over the map says that the forecast could not be
    // loaded.
    if (forecastLayer_->modelsUnavailable()) {
        return;
    }
    calloutLayer_->setAnnotationType(kAnnotationTypeMapPoint);
    const auto spot =
        MapPointForecastLayer::forecastPointSpot(mapView_->convertPointToCoordinate(point, mapView_.get()));
    mapView_->addAnnotation(spot);
    mapView_->selectAnnotation(spot, true);
}

// ---- the forecast point's layer -------------------------------------------------------------

std::shared_ptr<KRSpot> MapSearchViewController::forecastPointSpot(const maps::Coordinate& coordinate) {
    return MapPointForecastLayer::forecastPointSpot(coordinate);
}

void MapSearchViewController::executeNowcast(const maps::Coordinate& coordinate) {
    pointForecastLayer_->executeNowcast(coordinate);
}

void MapSearchViewController::fetchForecastPointData() {
    pointForecastLayer_->fetchPointData();
}

void MapSearchViewController::refreshForecastPointCallout() {
    calloutLayer_->refreshForecastPointCallout();
}

CalloutView& MapSearchViewController::forecastPointCallout() {
    return calloutLayer_->forecastPointCallout();
}
