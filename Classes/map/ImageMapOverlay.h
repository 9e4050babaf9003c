#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/maps/Overlay.h"

class OverlayImage;

// The map overlay of one forecast picture. Its place is fixed when it is
// made: later changes to the OverlayImage it came from do not move it.
class ImageMapOverlay : public maps::Overlay {
public:
    ImageMapOverlay(maps::Coordinate coordinate, maps::MapRect boundingMapRect);

    // Null without a picture geometry.
    static std::shared_ptr<ImageMapOverlay> initWithOverlay(const std::shared_ptr<OverlayImage>& overlay);

    maps::Coordinate coordinate() const override { return coordinate_; }
    maps::MapRect boundingMapRect() const override { return boundingMapRect_; }
    // Names the layer where a test or an assistive reader asks for it.
    std::optional<std::string> title() const override { return kTitle; }

    static constexpr const char* kTitle = "forecast_picture";

private:
    const maps::Coordinate coordinate_;
    const maps::MapRect boundingMapRect_;
};
