#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "platform/maps/CoordinateRegion.h"

// The spots of the visible map box, at most a page of 20, thinned by the
// server for the zoom level and the size of a marker.
class KRAPISpotGetSpotSetByZoomLevelRequest : public KRAPISpotSearchRequest {
public:
    using KRAPISpotSearchRequest::KRAPISpotSearchRequest;
    static constexpr std::int64_t kMarkerSize = 100;

    // `nowcast`: the map shows nowcast points.
    static std::shared_ptr<KRAPISpotGetSpotSetByZoomLevelRequest>
    requestWithZoomLevel(float zoomLevel, const maps::CoordinateRegion& region,
                         const std::shared_ptr<KRSearchRequestDelegate>& delegate, bool nowcast);
    static std::shared_ptr<KRAPISpotGetSpotSetByZoomLevelRequest>
    requestWithZoomLevel(float zoomLevel, const maps::CoordinateRegion& region,
                         const std::shared_ptr<KRSearchRequestDelegate>& delegate);

    // South-west and north-east corners of the box.
    maps::Coordinate minCoordinate() const { return minCoordinate_; }
    void setMinCoordinate(maps::Coordinate coordinate) { minCoordinate_ = coordinate; }
    maps::Coordinate maxCoordinate() const { return maxCoordinate_; }
    void setMaxCoordinate(maps::Coordinate coordinate) { maxCoordinate_ = coordinate; }
    float zoomLevel() const { return zoomLevel_; }
    void setZoomLevel(float zoomLevel) { zoomLevel_ = zoomLevel; }
    std::int64_t markerWidth() const { return markerWidth_; }
    void setMarkerWidth(std::int64_t width) { markerWidth_ = width; }
    std::int64_t markerHeight() const { return markerHeight_; }
    void setMarkerHeight(std::int64_t height) { markerHeight_ = height; }
    // Only changes the order of the spot types sent.
    bool nowcast() const { return nowcast_; }
    void setNowcast(bool nowcast) { nowcast_ = nowcast; }

protected:
    void main() override;

private:
    maps::Coordinate minCoordinate_;
    maps::Coordinate maxCoordinate_;
    float zoomLevel_ = 0;
    std::int64_t markerWidth_ = 0;
    std::int64_t markerHeight_ = 0;
    bool nowcast_ = false;
};
