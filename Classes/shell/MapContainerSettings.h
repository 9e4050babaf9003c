#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Container;

// The map settings that show a saved map view: the layer switches,
// "customize_mode", "map_type", the charts ("map_layer") and, for a
// forecast map, the model and its parameter.
class MapContainerSettings {
public:
    // Integer settings in the order they are written.
    std::vector<std::pair<std::string, std::int64_t>> settings;
    // The model a forecast map shows, to announce as "ForecastModelID";
    // none when the container names no model.
    std::optional<std::int64_t> forecastModelId;

    // For no container (a server load that found none) the settings of a
    // map without options.
    static MapContainerSettings forContainer(const Container* container);
};
