#pragma once

#include "tools/standin-server/ImageCache.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// The radar host's map pictures and the chart-tile bucket:
// - "radar" and "satellite" getMap: one frame of the box around center_lat,
//   center_lon at zoom (the world is 256 * 2^zoom points wide), width by
//   height points, at date ("yyyy-MM-ddTHH:mm:ssZ"): moving precipitation
//   cells in reflectivity colours, or drifting cloud fields, transparent
//   elsewhere;
// - "sst" getMap: the 256-pixel tile x, y, zoom of the sea-surface
//   temperature for date ("YYYY-MM-DD"), a smooth field by latitude, season
//   and the main currents in a colour scale, land transparent;
// - "/NOAA-RNC/<zoom>/<x>/<y>.png": nautical-chart-style tiles, sea in chart
//   blue with shallower shades near the coasts, land in buff, a graticule.
// Land is the Natural Earth land of the base map. Pictures are kept by
// address. Parameters that make no picture get the status envelope with
// HTTP 400.
class ImageryService : public Service {
public:
    static constexpr const char* kChartTilePrefix = "/NOAA-RNC/";

    void registerRoutes(Server& server) override;

    Reply radarMap(const Request& request);
    Reply satelliteMap(const Request& request);
    Reply sstMap(const Request& request);
    Reply chartTile(const Request& request);

    const ImageCache& cache() const { return cache_; }
    ImageCache& cache() { return cache_; }

    // The drawings, for tests and benchmarks: reflectivity in dBZ and cloud
    // cover (0 to 1) at a place and time (seconds since 1970); sea-surface
    // temperature in degrees Celsius on a day of the year.
    static double reflectivityAt(double latitude, double longitude, double epochSeconds);
    static double cloudCoverAt(double latitude, double longitude, double epochSeconds);
    static double seaTemperatureAt(double latitude, double longitude, int dayOfYear);

private:
    Reply frame(const Request& request, bool satellite);
    ImageCache cache_;
};

} // namespace standin
