#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/UrlEscape.h"

// The parameters of a forecast-map picture of an area. Every field is sent, so
// callers set all of them.
class ForecastMap {
public:
    // "centerLat", "centerLon", "zoom", "width", "height", "model_id", "date",
    // the fixed arrow and legend settings, `type` (the forecast parameter) and
    // "image_format" "png". An empty number is sent as 0, an empty date as
    // the empty text.
    fnd::UrlEscape::Pairs queryParameters(std::string_view type) const;

    const std::optional<double>& centerLon() const { return centerLon_; }
    void setCenterLon(std::optional<double> centerLon) { centerLon_ = std::move(centerLon); }
    const std::optional<double>& centerLat() const { return centerLat_; }
    void setCenterLat(std::optional<double> centerLat) { centerLat_ = std::move(centerLat); }
    const std::optional<double>& zoom() const { return zoom_; }
    void setZoom(std::optional<double> zoom) { zoom_ = std::move(zoom); }
    const std::optional<double>& width() const { return width_; }
    void setWidth(std::optional<double> width) { width_ = std::move(width); }
    const std::optional<double>& height() const { return height_; }
    void setHeight(std::optional<double> height) { height_ = std::move(height); }
    const std::optional<double>& model_id() const { return model_id_; }
    void setModel_id(std::optional<double> model_id) { model_id_ = std::move(model_id); }
    const std::optional<std::string>& date() const { return date_; }
    void setDate(std::optional<std::string> date) { date_ = std::move(date); }

private:
    std::optional<double> centerLon_;
    std::optional<double> centerLat_;
    std::optional<double> zoom_;
    std::optional<double> width_;
    std::optional<double> height_;
    std::optional<double> model_id_;
    std::optional<std::string> date_;
};
