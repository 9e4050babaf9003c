/*
 * Searches for tide stations around a position. The factories leave the queueing to the inherited
 * enqueueAround(), and addSearchParameters() contributes what sets this search apart: its distance
 * and its spot type.
 */
#include "Classes/server/KRAPISpotGetNearbyTidesRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRSpot.h"

std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
KRAPISpotGetNearbyTidesRequest::requestWithLatLon(maps::Coordinate coordinate,
                                                  bool adjustZoomLevelAfterSearch,
                                                  const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetNearbyTidesRequest>();
    // Set before enqueueAround(), so that the order is in place when the request is queued.
    request->setSortOrder(kSortByDistance);
    enqueueAround(request, coordinate, adjustZoomLevelAfterSearch, delegate);
    return request;
}

std::shared_ptr<KRAPISpotGetNearbyTidesRequest> KRAPISpotGetNearbyTidesRequest::requestWithByLatLon(
    maps::Coordinate coordinate, const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    return requestWithLatLon(coordinate, true, delegate);
}

void KRAPISpotGetNearbyTidesRequest::addSearchParameters(fnd::Value& parameters) const {
    // The class constant is used on purpose in place of searchDistanceInKM(), which the general
    // position search sends.
    parameters["search_dist"] = kTideSearchDistanceInKM;
    parameters["spot_types"] = std::to_string(KRSpot::TideStation);
}
