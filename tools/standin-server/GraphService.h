#pragma once

#include <memory>

#include "tools/standin-server/ImageCache.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;

// The "graph" service: wind graphs and wind gauges of spots, drawn as PNG
// pictures (see WindGraph and WindGauge) and kept in an ImageCache by
// address. A request the service cannot draw gets the status envelope as
// JSON with HTTP 400, or 404 for a spot that does not exist.
class GraphService : public SignedInService {
public:
    // Larger pictures are refused: they would only be a way to make the
    // server spend its memory.
    static constexpr int kMaximumGraphSide = 16384;
    static constexpr int kMaximumGaugeSide = 2048;

    GraphService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~GraphService() override;

    void registerRoutes(Server& server) override;

    // The place (spot_id, fav_spot_id, or lat and lon), graph_width and
    // graph_height in points, scale (pixels per point, 1 when absent; the
    // picture is the size times the scale), time_start_offset_hours and
    // time_end_offset_hours (-6 and 6 when absent) or time_start and
    // time_end ("yyyy-MM-dd HH:mm:ss", the place's local time), type
    // ("line1", "line2", "bar"), units_wind (mph when absent), the colours
    // color_plot_bg, color_graph_bg and color_axes ("0xRRGGBB" or
    // "0xAARRGGBB"), model_ids (the first one draws the forecast),
    // show_virtual_obs and the flags hide_arrows, hide_labels,
    // hide_max_speed and hide_watermark ("true" or "false").
    Reply getGraph(const Request& request);
    // Either drawn from the values given (width, height, radius,
    // font_size_px, the tick sizes, wind_speed, wind_dir, wind_dir_txt and
    // the colours; type "dot" with color_gauge_bg and message_code for a
    // status dot), or, when no wind_speed is given, from the latest reading
    // of the place given (spot_id and the sizes, units_wind).
    Reply getGauge(const Request& request);

    const ImageCache& cache() const { return cache_; }
    ImageCache& cache() { return cache_; }

private:
    ImageCache cache_;
};

} // namespace standin
