#include "Classes/map/ImageMapOverlayView.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/map/ImageMapOverlay.h"
#include "Classes/server/KRAPI.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

namespace {

double imageOverlayOpacitySetting() {
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("overlay_opacity_setting");
    const float opacity = stored ? static_cast<float>(fnd::doubleValue(*stored)) : 0.0f;
    // NaN fails the comparison and takes the default too.
    return opacity > 0.0f ? static_cast<double>(opacity) : ImageMapOverlayView::kDefaultOverlayOpacity;
}

} // namespace

ImageMapOverlayView::ImageMapOverlayView(fnd::Passkey key, std::shared_ptr<maps::Overlay> overlay,
                                         std::shared_ptr<gfx::Image> overlayImage)
    : maps::OverlayView(key, std::move(overlay)), overlayImage_(std::move(overlayImage)) {
    setAlpha(imageOverlayOpacitySetting());
}

std::shared_ptr<ImageMapOverlayView>
ImageMapOverlayView::initWithOverlay(const std::shared_ptr<ImageMapOverlay>& overlay,
                                     std::shared_ptr<gfx::Image> overlayImage) {
    return fnd::make<ImageMapOverlayView>(overlay, std::move(overlayImage));
}

std::string ImageMapOverlayView::className() const {
    return "ImageMapOverlayView";
}

void ImageMapOverlayView::drawMapRect(const maps::MapRect& mapRect, double, gfx::DrawingContext& context) {
    if (!overlayImage_ || !overlay()) {
        return;
    }
    // The overlay's drawing space runs downwards like the picture's rows, so
    // the picture comes out upright without flipping the context. The map
    // asks for its tiles on the world's one copy: a picture across the date
    // line reaches past the world's edge, and what lies beyond it shows on
    // the world's other side.
    const maps::MapRect bounding = overlay()->boundingMapRect();
    for (const double shift : {0.0, -maps::MapRect::kWorldWidth, maps::MapRect::kWorldWidth}) {
        const maps::MapRect copy = bounding.offsetBy(shift, 0);
        if (shift == 0 || copy.intersects(mapRect)) {
            context.drawImage(*overlayImage_, rectForMapRect(copy));
        }
    }
}
