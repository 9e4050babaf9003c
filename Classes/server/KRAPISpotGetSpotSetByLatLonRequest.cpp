#include "Classes/server/KRAPISpotGetSpotSetByLatLonRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest> KRAPISpotGetSpotSetByLatLonRequest::requestWithLatLon(
    maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
    const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetSpotSetByLatLonRequest>();
    request->setDelegate(delegate, &KRSearchRequestDelegate::searchRequestSucceeded,
                         &KRSearchRequestDelegate::searchRequestFailed);
    request->setCoordinate(coordinate);
    request->setSearchDistanceInKM(searchDistanceOfFacade());
    request->setMaxNumberOfSpotsReturned(kSearchPageSize);
    request->setManualRequest(true);
    request->setAdjustZoomLevelAfterSearch(adjustZoomLevelAfterSearch);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest> KRAPISpotGetSpotSetByLatLonRequest::requestWithByLatLon(
    maps::Coordinate coordinate, const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    return requestWithLatLon(coordinate, true, delegate);
}

void KRAPISpotGetSpotSetByLatLonRequest::main() {
    if (!isUsableCoordinate(coordinate_)) {
        runWithoutAddress();
        return;
    }
    fnd::Value parameters{
        {"search_dist", searchDistanceInKM()}, {"lat", coordinate_.latitude}, {"lon", coordinate_.longitude}};
    setURLForSpotServiceMethod("getSpotSetByLatLon", parameters);
    KRAPISpotSearchRequest::main();
}
