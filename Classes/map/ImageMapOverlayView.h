#pragma once

#include <memory>

#include "platform/maps/OverlayView.h"

namespace gfx {
class Image;
}
class ImageMapOverlay;

// Draws a forecast picture stretched over its overlay's whole rectangle, at
// the opacity the user chose ("overlay_opacity_setting", 0.65 when unset or
// not above 0), read once when the view is made.
class ImageMapOverlayView : public maps::OverlayView {
public:
    static constexpr double kDefaultOverlayOpacity = 0.65;

    ImageMapOverlayView(fnd::Passkey key, std::shared_ptr<maps::Overlay> overlay,
                        std::shared_ptr<gfx::Image> overlayImage);

    static std::shared_ptr<ImageMapOverlayView>
    initWithOverlay(const std::shared_ptr<ImageMapOverlay>& overlay,
                    std::shared_ptr<gfx::Image> overlayImage);

    std::string className() const override;

    const std::shared_ptr<gfx::Image>& overlayImage() const { return overlayImage_; }

    // Drawing threads. The requested rect only limits what shows: the
    // picture is always laid over the overlay's whole rectangle, and over
    // its copy a world's width east or west where that meets the rect.
    void drawMapRect(const maps::MapRect& mapRect, double zoomScale, gfx::DrawingContext& context) override;

private:
    // Set at creation and never changed, so drawing threads may read it.
    const std::shared_ptr<gfx::Image> overlayImage_;
};
