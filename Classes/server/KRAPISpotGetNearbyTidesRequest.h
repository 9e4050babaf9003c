#pragma once

#include <memory>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "platform/maps/Annotation.h"

// The tide stations near a position, nearest first, within a fixed 50 km
// whatever the request's own radius.
class KRAPISpotGetNearbyTidesRequest : public KRAPISpotSearchRequest {
public:
    using KRAPISpotSearchRequest::KRAPISpotSearchRequest;
    static constexpr std::uint64_t kTideSearchDistanceInKM = 50;

    // A position outside the globe's ranges sends nothing: the delegate
    // hears of a failure.
    static std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
    requestWithLatLon(maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                      const std::shared_ptr<KRSearchRequestDelegate>& delegate);
    static std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
    requestWithByLatLon(maps::Coordinate coordinate,
                        const std::shared_ptr<KRSearchRequestDelegate>& delegate);

    maps::Coordinate coordinate() const { return coordinate_; }
    void setCoordinate(maps::Coordinate coordinate) { coordinate_ = coordinate; }

protected:
    void main() override;

private:
    maps::Coordinate coordinate_;
};
