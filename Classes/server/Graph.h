/*
 * Collects the optional settings of one graph request, which queryParameters() turns into key and
 * value pairs. Setters merely store what they are given, in any order, since the order of the
 * pairs is fixed in queryParameters() and not by the calls. Passing std::nullopt to a setter takes
 * a setting back out. The object has no lock, so finish setting it before another thread reads it.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UrlEscape.h"

// The parameters of a spot's wind graph picture. Callers set the fields they
// want; a field left empty is left out of the request.
class Graph {
public:
    // The graph's query in the server's order: the place ("spot_id",
    // "fav_spot_id", "lat", "lon", each when set), the size (always; 0 when
    // empty), the window and models, the style, the flags as "true" or
    // "false", then "image_format" "png". Numbers in their shortest form; a
    // number counts as set when it holds one, 0 included.
    fnd::UrlEscape::Pairs queryParameters() const;

    // The getters return references into this object, so a result must not outlive it, and it
    // changes when the matching setter runs. Test the optional before using its value: a stored 0
    // is a set field.
    const std::optional<double>& spot_id() const { return spot_id_; }
    void setSpot_id(std::optional<double> spot_id) { spot_id_ = std::move(spot_id); }
    const std::optional<double>& fav_spot_id() const { return fav_spot_id_; }
    void setFav_spot_id(std::optional<double> fav_spot_id) { fav_spot_id_ = std::move(fav_spot_id); }
    // Sent under the shorter key "lat", and longitude() as "lon". The two are independent: setting
    // one alone sends one alone.
    const std::optional<double>& latitude() const { return latitude_; }
    void setLatitude(std::optional<double> latitude) { latitude_ = std::move(latitude); }
    const std::optional<double>& longitude() const { return longitude_; }
    void setLongitude(std::optional<double> longitude) { longitude_ = std::move(longitude); }
    // Unlike the other numbers, height and width reach the query even when unset, as 0, so a
    // caller wanting a real picture sets both.
    const std::optional<double>& height() const { return height_; }
    void setHeight(std::optional<double> height) { height_ = std::move(height); }
    const std::optional<double>& width() const { return width_; }
    void setWidth(std::optional<double> width) { width_ = std::move(width); }
    const std::optional<double>& scale() const { return scale_; }
    void setScale(std::optional<double> scale) { scale_ = std::move(scale); }
    // Passed on as given, without a check of its format or that the end follows the start.
    const std::optional<std::string>& time_end() const { return time_end_; }
    void setTime_end(std::optional<std::string> time_end) { time_end_ = std::move(time_end); }
    const std::optional<std::string>& time_start() const { return time_start_; }
    void setTime_start(std::optional<std::string> time_start) { time_start_ = std::move(time_start); }
    // Separate from the time_end() text: neither setter clears the other, and if both are set both
    // are sent. A caller switching from one form to the other resets the old one with
    // std::nullopt.
    const std::optional<double>& time_end_offset_hours() const { return time_end_offset_hours_; }
    void setTime_end_offset_hours(std::optional<double> time_end_offset_hours) {
        time_end_offset_hours_ = std::move(time_end_offset_hours);
    }
    const std::optional<double>& time_start_offset_hours() const { return time_start_offset_hours_; }
    void setTime_start_offset_hours(std::optional<double> time_start_offset_hours) {
        time_start_offset_hours_ = std::move(time_start_offset_hours);
    }
    // Has three states: unset leaves the key out, an empty list sends it with an empty text, and a
    // filled list sends its numbers in the order stored, repeats included.
    const std::optional<std::vector<double>>& model_ids() const { return model_ids_; }
    void setModel_ids(std::optional<std::vector<double>> model_ids) { model_ids_ = std::move(model_ids); }
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> type) { type_ = std::move(type); }
    // The colours are plain texts here, neither parsed nor checked before they go into the query.
    const std::optional<std::string>& color_axes() const { return color_axes_; }
    void setColor_axes(std::optional<std::string> color_axes) { color_axes_ = std::move(color_axes); }
    const std::optional<std::string>& color_graph_bg() const { return color_graph_bg_; }
    void setColor_graph_bg(std::optional<std::string> color_graph_bg) {
        color_graph_bg_ = std::move(color_graph_bg);
    }
    const std::optional<std::string>& color_plot_bg() const { return color_plot_bg_; }
    void setColor_plot_bg(std::optional<std::string> color_plot_bg) {
        color_plot_bg_ = std::move(color_plot_bg);
    }
    // The flags have three states; code that reads one must tell unset from false, because *flag
    // on an empty optional is undefined.
    const std::optional<bool>& show_virtual_obs() const { return show_virtual_obs_; }
    void setShow_virtual_obs(std::optional<bool> show_virtual_obs) {
        show_virtual_obs_ = std::move(show_virtual_obs);
    }
    const std::optional<bool>& hide_arrows() const { return hide_arrows_; }
    void setHide_arrows(std::optional<bool> hide_arrows) { hide_arrows_ = std::move(hide_arrows); }
    const std::optional<bool>& hide_max_speed() const { return hide_max_speed_; }
    void setHide_max_speed(std::optional<bool> hide_max_speed) {
        hide_max_speed_ = std::move(hide_max_speed);
    }
    const std::optional<bool>& hide_watermark() const { return hide_watermark_; }
    void setHide_watermark(std::optional<bool> hide_watermark) {
        hide_watermark_ = std::move(hide_watermark);
    }
    const std::optional<bool>& hide_labels() const { return hide_labels_; }
    void setHide_labels(std::optional<bool> hide_labels) { hide_labels_ = std::move(hide_labels); }

private:
    // The place fields do not exclude one another: each one that is set is sent, so reusing the
    // object for another kind of place needs the earlier ones reset.
    std::optional<double> spot_id_;
    std::optional<double> fav_spot_id_;
    std::optional<double> latitude_;
    std::optional<double> longitude_;
    std::optional<double> height_;
    std::optional<double> width_;
    std::optional<double> scale_;
    std::optional<std::string> time_end_;
    std::optional<std::string> time_start_;
    std::optional<double> time_end_offset_hours_;
    std::optional<double> time_start_offset_hours_;
    // Held as double like the other numbers, so the same shortest-form text conversion serves for
    // them.
    std::optional<std::vector<double>> model_ids_;
    std::optional<std::string> type_;
    std::optional<std::string> color_axes_;
    std::optional<std::string> color_graph_bg_;
    std::optional<std::string> color_plot_bg_;
    // These start out unset, not false, so a new object sends none of the five flags.
    std::optional<bool> show_virtual_obs_;
    std::optional<bool> hide_arrows_;
    std::optional<bool> hide_max_speed_;
    std::optional<bool> hide_watermark_;
    std::optional<bool> hide_labels_;
};
