#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

class MapContainerOverlay;

// The options of a saved map view: centre, zoom, background, display mode and
// layers, read from and written back to the options JSON.
class MapContainerOptions {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<MapContainerOptions> initWithDictionary(const KRDataRow& dictionary);

    // The options as the options JSON holds them: "lat", "lon", "zoom",
    // "mapBackground", "mapMode" (a text the options lack is left out) and
    // "overlays" with the markers (only when a marker list is not empty) and
    // each layer that is present. "forecastId" is never written. Reading the
    // result back gives the same options.
    fnd::Value dictionaryRepresentation() const;
    // dictionaryRepresentation() as compact JSON text in UTF-8.
    std::string jsonString() const;

    float lat() const { return lat_; }
    void setLat(float lat) { lat_ = lat; }
    float lon() const { return lon_; }
    void setLon(float lon) { lon_ = lon; }
    std::int32_t zoom() const { return zoom_; }
    void setZoom(std::int32_t zoom) { zoom_ = zoom; }
    const std::optional<std::string>& mapBackground() const { return mapBackground_; }
    void setMapBackground(std::optional<std::string> mapBackground);
    const std::optional<std::string>& mapMode() const { return mapMode_; }
    void setMapMode(std::optional<std::string> mapMode);
    const std::shared_ptr<MapContainerOverlay>& overlays() const { return overlays_; }
    void setOverlays(std::shared_ptr<MapContainerOverlay> overlays);
    std::int32_t forecastId() const { return forecastId_; }
    void setForecastId(std::int32_t forecastId) { forecastId_ = forecastId; }

private:
    float lat_ = 0.0f;
    float lon_ = 0.0f;
    std::int32_t zoom_ = 0;
    std::optional<std::string> mapBackground_;
    std::optional<std::string> mapMode_;
    std::shared_ptr<MapContainerOverlay> overlays_;
    std::int32_t forecastId_ = 0;
};
