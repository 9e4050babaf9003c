#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/UrlEscape.h"

// The parameters of a spot's wind gauge picture.
class Gauge {
public:
    // "spot_id", "height", "width", then "radius" (half the smaller side less
    // 30) and "font_size_px" (an eighth of the smaller side), then
    // "image_format" "png". An empty number is sent as 0.
    fnd::UrlEscape::Pairs queryParameters() const;

    const std::optional<double>& spot_id() const { return spot_id_; }
    void setSpot_id(std::optional<double> spot_id) { spot_id_ = std::move(spot_id); }
    const std::optional<double>& height() const { return height_; }
    void setHeight(std::optional<double> height) { height_ = std::move(height); }
    const std::optional<double>& width() const { return width_; }
    void setWidth(std::optional<double> width) { width_ = std::move(width); }

private:
    std::optional<double> spot_id_;
    std::optional<double> height_;
    std::optional<double> width_;
};
