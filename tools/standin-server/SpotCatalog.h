#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/standin-server/SpotData.h"
#include "tools/standin-server/SpotGenerator.h"

namespace standin {

class DataSet;

// The spots, places and regions of the data set, made once and never changed,
// so any number of threads may read them at once. Positions are indexed in a
// one-degree grid, so a map box or a radius only looks at the spots nearby.
class SpotCatalog {
public:
    // A spot and its distance from the point a query was made around.
    struct Found {
        const SpotRecord* spot = nullptr;
        double distanceKm = 0.0;
    };

    SpotCatalog();
    explicit SpotCatalog(SpotWorld world);

    // The spots that "spots.json" of the data set describes; none, with a
    // console line, when the file is missing or broken.
    static std::shared_ptr<const SpotCatalog> fromDataSet(const DataSet& data);

    const std::vector<SpotRecord>& spots() const { return world_.spots; }
    const std::vector<Place>& places() const { return world_.places; }
    const std::vector<Region>& regions() const { return world_.regions; }
    int serverUtcOffsetHours() const { return world_.serverUtcOffsetHours; }

    const SpotRecord* find(std::uint64_t spotId) const;
    const Provider* provider(int id) const;

    // The spots inside the box. A box whose western edge lies east of its
    // eastern edge crosses the date line.
    std::vector<const SpotRecord*> inBox(double latMin, double lonMin, double latMax, double lonMax) const;
    // The spots within `radiusKm` of the point, nearest first.
    std::vector<Found> within(double latitude, double longitude, double radiusKm) const;
    // The nearest spot that `accept` takes, or null.
    const SpotRecord* nearest(double latitude, double longitude,
                              const std::function<bool(const SpotRecord&)>& accept) const;

    // The spots of one of regions(), in the order of spots().
    std::vector<const SpotRecord*> spotsIn(const Region& region) const;

    // Names compare without regard to (ASCII) case.
    const Place* placeNamed(std::string_view name) const;
    const Region* regionNamed(std::string_view name) const;
    const Place* placeContaining(std::string_view text) const;
    std::vector<const SpotRecord*> spotsNamedLike(std::string_view text) const;

private:
    void buildIndex();
    const std::vector<std::uint32_t>& cell(int latitudeCell, int longitudeCell) const;
    void collectCells(int latFrom, int latTo, int lonFrom, int lonTo,
                      const std::function<void(const SpotRecord&)>& visit) const;

    SpotWorld world_;
    // Spot indexes per one-degree cell, 180 rows of 360.
    std::vector<std::vector<std::uint32_t>> grid_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byId_;
    // Spot indexes per region, in the order of regions().
    std::vector<std::vector<std::uint32_t>> byRegion_;
    // The names of spots, places and regions in lower case, in the order of
    // their lists, so that a search lowers only its own text.
    std::vector<std::string> lowerSpotNames_;
    std::vector<std::string> lowerPlaceNames_;
    std::vector<std::string> lowerRegionNames_;
};

} // namespace standin
