/*
 * Builds the query for a wind graph picture by appending pairs in a fixed order. Three small
 * helpers append a pair when the optional holds a value and otherwise leave the list alone, while
 * the size and the image format are appended unconditionally.
 */
#include "Classes/server/Graph.h"

#include "platform/foundation/Value.h"

namespace {

// Tests whether the optional holds a number, not the number itself, so an offset of 0 is still
// sent.
void addGraphNumber(fnd::UrlEscape::Pairs& parameters, const char* key, const std::optional<double>& number) {
    if (number) {
        parameters.emplace_back(key, fnd::shortestText(*number));
    }
}

void addGraphText(fnd::UrlEscape::Pairs& parameters, const char* key,
                  const std::optional<std::string>& text) {
    if (text) {
        parameters.emplace_back(key, *text);
    }
}

// A flag set to false is sent as "false"; an unset one is left out, so the two give different
// requests.
void addGraphFlag(fnd::UrlEscape::Pairs& parameters, const char* key, const std::optional<bool>& flag) {
    if (flag) {
        parameters.emplace_back(key, *flag ? "true" : "false");
    }
}

} // namespace

fnd::UrlEscape::Pairs Graph::queryParameters() const {
    fnd::UrlEscape::Pairs parameters;
    addGraphNumber(parameters, "spot_id", spot_id_);
    addGraphNumber(parameters, "fav_spot_id", fav_spot_id_);
    addGraphNumber(parameters, "lat", latitude_);
    addGraphNumber(parameters, "lon", longitude_);
    // The size skips the helper so that both keys are present even when unset.
    parameters.emplace_back("graph_height", fnd::shortestText(height_.value_or(0)));
    parameters.emplace_back("graph_width", fnd::shortestText(width_.value_or(0)));
    addGraphNumber(parameters, "scale", scale_);
    addGraphText(parameters, "time_end", time_end_);
    addGraphText(parameters, "time_start", time_start_);
    addGraphNumber(parameters, "time_end_offset_hours", time_end_offset_hours_);
    addGraphNumber(parameters, "time_start_offset_hours", time_start_offset_hours_);
    // Each model is followed by a comma, the last one too: models 1 and 3 give "1,3,". A list that
    // is set but empty still sends "model_ids" with an empty text.
    if (model_ids_) {
        std::string models;
        for (double model : *model_ids_) {
            models += fnd::shortestText(model) + ",";
        }
        parameters.emplace_back("model_ids", std::move(models));
    }
    addGraphText(parameters, "type", type_);
    addGraphText(parameters, "color_axes", color_axes_);
    addGraphText(parameters, "color_graph_bg", color_graph_bg_);
    addGraphText(parameters, "color_plot_bg", color_plot_bg_);
    addGraphFlag(parameters, "show_virtual_obs", show_virtual_obs_);
    addGraphFlag(parameters, "hide_arrows", hide_arrows_);
    addGraphFlag(parameters, "hide_max_speed", hide_max_speed_);
    addGraphFlag(parameters, "hide_watermark", hide_watermark_);
    addGraphFlag(parameters, "hide_labels", hide_labels_);
    parameters.emplace_back("image_format", "png");
    return parameters;
}
