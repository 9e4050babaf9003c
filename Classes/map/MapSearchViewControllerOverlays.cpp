/*
 * Picks the view for an overlay the map is about to draw, and makes the two tile overlays; an
 * image overlay is paired with the picture held by the forecast layer, and any other kind goes to
 * the custom view.
 */
#include "Classes/map/CustomOverlayView.h"
#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/ImageMapOverlayView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/NOAATileOverlay.h"
#include "Classes/map/SSTTileOverlay.h"
#include "platform/graphics/Image.h"

std::shared_ptr<maps::OverlayView>
MapSearchViewController::mapViewViewForOverlay([[maybe_unused]] maps::MapView& mapView,
                                               const std::shared_ptr<maps::Overlay>& overlay) {
    if (auto picture = std::dynamic_pointer_cast<ImageMapOverlay>(overlay)) {
        // With no picture in the forecast layer there is nothing to build the view from, so the
        // caller gets null.
        if (!forecastLayer_->picture()) {
            return nullptr;
        }
        return ImageMapOverlayView::initWithOverlay(picture, forecastLayer_->picture());
    }
    return CustomOverlayView::initWithOverlay(overlay);
}

std::shared_ptr<maps::Overlay> MapSearchViewController::makeNauticalChartOverlay() {
    return NOAATileOverlay::init();
}

std::shared_ptr<maps::Overlay> MapSearchViewController::makeSeaSurfaceTemperatureOverlay() {
    return SSTTileOverlay::init();
}
