#pragma once

#include <memory>

#include "Classes/server/KRAPISpotLatLonSearchRequest.h"

// The tide stations near a position, nearest first, within a fixed 50 km
// whatever the request's own radius.
class KRAPISpotGetNearbyTidesRequest : public KRAPISpotLatLonSearchRequest {
public:
    using KRAPISpotLatLonSearchRequest::KRAPISpotLatLonSearchRequest;
    static constexpr std::uint64_t kTideSearchDistanceInKM = 50;

    // A position outside the globe's ranges sends nothing: the delegate
    // hears of a failure.
    static std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
    requestWithLatLon(maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                      const std::shared_ptr<KRSearchRequestDelegate>& delegate);
    static std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
    requestWithByLatLon(maps::Coordinate coordinate,
                        const std::shared_ptr<KRSearchRequestDelegate>& delegate);

protected:
    void addSearchParameters(fnd::Value& parameters) const override;
};
