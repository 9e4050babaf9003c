/*
 * Searches for spots around a position; the factories hand the request to the inherited
 * enqueueAround(), and the one parameter added here is the radius.
 */
#include "Classes/server/KRAPISpotGetSpotSetByLatLonRequest.h"

#include <nlohmann/json.hpp>

std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest> KRAPISpotGetSpotSetByLatLonRequest::requestWithLatLon(
    maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
    const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetSpotSetByLatLonRequest>();
    enqueueAround(request, coordinate, adjustZoomLevelAfterSearch, delegate);
    return request;
}

// Differs from requestWithLatLon() only in the fixed true for the zoom.
std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest> KRAPISpotGetSpotSetByLatLonRequest::requestWithByLatLon(
    maps::Coordinate coordinate, const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    return requestWithLatLon(coordinate, true, delegate);
}

void KRAPISpotGetSpotSetByLatLonRequest::addSearchParameters(fnd::Value& parameters) const {
    // Taken from the request itself, so a changed radius takes effect here.
    parameters["search_dist"] = searchDistanceInKM();
}
