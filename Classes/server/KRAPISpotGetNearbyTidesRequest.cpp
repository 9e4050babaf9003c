#include "Classes/server/KRAPISpotGetNearbyTidesRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"

std::shared_ptr<KRAPISpotGetNearbyTidesRequest>
KRAPISpotGetNearbyTidesRequest::requestWithLatLon(maps::Coordinate coordinate,
                                                  bool adjustZoomLevelAfterSearch,
                                                  const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetNearbyTidesRequest>();
    request->setDelegate(delegate, &KRSearchRequestDelegate::searchRequestSucceeded,
                         &KRSearchRequestDelegate::searchRequestFailed);
    request->setCoordinate(coordinate);
    request->setSearchDistanceInKM(searchDistanceOfFacade());
    request->setMaxNumberOfSpotsReturned(kSearchPageSize);
    request->setSortOrder(kSortByDistance);
    request->setManualRequest(true);
    request->setAdjustZoomLevelAfterSearch(adjustZoomLevelAfterSearch);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::shared_ptr<KRAPISpotGetNearbyTidesRequest> KRAPISpotGetNearbyTidesRequest::requestWithByLatLon(
    maps::Coordinate coordinate, const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    return requestWithLatLon(coordinate, true, delegate);
}

void KRAPISpotGetNearbyTidesRequest::main() {
    if (!isUsableCoordinate(coordinate_)) {
        runWithoutAddress();
        return;
    }
    fnd::Value parameters{{"search_dist", kTideSearchDistanceInKM},
                          {"lat", coordinate_.latitude},
                          {"lon", coordinate_.longitude},
                          {"spot_types", std::to_string(KRSpot::TideStation)}};
    setURLForSpotServiceMethod("getSpotSetByLatLon", parameters);
    KRAPISpotSearchRequest::main();
}
