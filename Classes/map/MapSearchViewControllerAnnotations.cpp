// The views the map screen gives its annotations.
#include <typeinfo>

#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/UserLocation.h"

std::shared_ptr<maps::AnnotationView>
MapSearchViewController::mapViewViewForAnnotation([[maybe_unused]] maps::MapView& mapView,
                                                  const std::shared_ptr<maps::Annotation>& annotation) {
    if (!annotation || typeid(*annotation) != typeid(KRSpot)) {
        // Callouts, onsite pins and anything else are the selection layer's;
        // the map draws the user's position itself.
        return nullptr;
    }
    const auto spot = std::static_pointer_cast<KRSpot>(annotation);
    const auto defaults = suite();
    // Markers are never reused: each keeps the flags it was made with.
    auto marker = KRSpotView::initWithDataManager(KRAPI::sharedKRAPI(), KRSpotView::kReuseIdentifier);
    marker->setShowVirtualStations(defaults->integerForKey("virtual_stations") == 0 && mode_ != kModeWindObs);
    marker->setShowWeatherStations(mode_ == kModeWindObs || defaults->integerForKey("weather_stations") == 0);
    if (mode_ == kModeNowcast) {
        marker->setShowVirtualStations(true);
        marker->setShowWeatherStations(false);
    }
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
