// The views the map screen gives its annotations.

#include <typeinfo>

#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/GenericAnnotationView.h"
#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TypeName.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/Button.h"

// Chooses the view for an annotation, by identity for the open callout and by exact class for the
// rest. Onsite reports get a recycled pin, the user's position gets no view, and an unknown class
// gets a plain red pin. What remains is a KRSpot, whose marker is built anew with flags worked out
// from two settings and the current mode.
std::shared_ptr<maps::AnnotationView>
MapSearchViewController::mapViewViewForAnnotation([[maybe_unused]] maps::MapView& mapView,
                                                  const std::shared_ptr<maps::Annotation>& annotation) {
    if (!annotation) {
        return nullptr;
    }
    // Compared by pointer and ahead of the class checks, so the callout gets its container
    // whatever its class.
    if (const auto& callout = calloutLayer_->calloutAnnotation(); callout && annotation == callout) {
        return calloutLayer_->calloutContainerForAnnotation(mapView, annotation);
    }
    // Through this reference typeid gives the object's exact class, so a subclass of KRSpot would
    // end up as the red pin.
    const maps::Annotation& object = *annotation;
    if (typeid(object) == typeid(OnsiteReportAnnotation)) {
        return onsiteReportPinForAnnotation(mapView, annotation);
    }
    if (typeid(object) == typeid(maps::UserLocation)) {
        // The map draws the user's position itself.
        return nullptr;
    }
    if (typeid(object) != typeid(KRSpot)) {
        fnd::Log::info(fnd::format("Unknown map annotation type: %@", fnd::typeName(typeid(object))));
        auto pin = fnd::make<maps::PinAnnotationView>(annotation, "Pin");
        pin->setPinColor(maps::PinColor::Red);
        pin->setCanShowCallout(true);
        pin->setRightCalloutAccessoryView(ui::Button::buttonWithType(ui::ButtonType::InfoLight));
        return pin;
    }
    const auto spot = std::static_pointer_cast<KRSpot>(annotation);
    const auto defaults = suite();
    // Markers are never reused: each keeps the flags it was made with.
    auto marker = KRSpotView::initWithDataManager(KRAPI::sharedKRAPI(), KRSpotView::kReuseIdentifier);
    // A stored 0 means show. kModeWindObs overrides both settings: with virtual_stations 0 and
    // weather_stations 1 it still gives false here and true below.
    marker->setShowVirtualStations(defaults->integerForKey("virtual_stations") == 0 && mode_ != kModeWindObs);
    marker->setShowWeatherStations(mode_ == kModeWindObs || defaults->integerForKey("weather_stations") == 0);
    if (mode_ == kModeNowcast) {
        marker->setShowVirtualStations(true);
        marker->setShowWeatherStations(false);
    }
    // Outside the forecast modes one nonzero id is enough to keep the image: spotID 0 with
    // favSpotID 7 still shows it.
    marker->setDoNotShowAnnotationImage(isForecastMode(mode_) ||
                                        (spot->spotID() == 0 && spot->favSpotID() == 0));
    if (mode_ == kModeProfiles) {
        marker->setShowVirtualStations(true);
        marker->setShowWeatherStations(true);
    }
    marker->updateSpot(spot);
    marker->setEnabled(true);
    return marker;
}

// ---- onsite pins ---------------------------------------------------------------------------------

std::shared_ptr<maps::AnnotationView>
MapSearchViewController::onsiteReportPinForAnnotation(maps::MapView& mapView,
                                                      const std::shared_ptr<maps::Annotation>& annotation) {
    auto pin = mapView.dequeueReusableAnnotationViewWithIdentifier("onsiteReportPin");
    if (pin) {
        // A recycled pin still holds its earlier annotation.
        pin->setAnnotation(annotation);
    } else {
        pin = GenericAnnotationView::initWithAnnotation(annotation, "onsiteReportPin");
    }
    pin->setCanShowCallout(false);
    // Runs for recycled pins too, which may carry another report's image. The cast relies on the
    // caller's class check.
    setOnsitePinImage(*pin, static_cast<const OnsiteReportAnnotation&>(*annotation));
    return pin;
}
