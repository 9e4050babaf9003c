/*
 * Builds the query for a forecast-map picture from the stored fields, the caller's type and fixed
 * drawing settings.
 */
#include "Classes/server/ForecastMap.h"

#include "platform/foundation/Value.h"

// The list has twelve pairs whatever is set: value_or() fills the gaps, so an unset zoom goes out
// as 0 instead of being dropped.
fnd::UrlEscape::Pairs ForecastMap::queryParameters(std::string_view type) const {
    return {{"centerLat", fnd::shortestText(centerLat_.value_or(0))},
            {"centerLon", fnd::shortestText(centerLon_.value_or(0))},
            {"zoom", fnd::shortestText(zoom_.value_or(0))},
            {"width", fnd::shortestText(width_.value_or(0))},
            {"height", fnd::shortestText(height_.value_or(0))},
            {"model_id", fnd::shortestText(model_id_.value_or(0))},
            {"date", date_.value_or("")},
            {"wind_arrow_radius", "20"},
            {"wind_arrows", "4"},
            {"display_legend", "false"},
            {"type", std::string(type)},
            {"image_format", "png"}};
}
