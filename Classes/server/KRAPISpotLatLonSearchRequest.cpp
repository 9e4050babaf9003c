/*
 * Runs spot searches around a position and leaves the other search parameters to subclasses.
 * enqueueAround() fills in a request and queues it as its last step. When the request runs, main()
 * checks the position, lets the subclass add its parameters and sets the address before the shared
 * run starts.
 */
#include "Classes/server/KRAPISpotLatLonSearchRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

void KRAPISpotLatLonSearchRequest::enqueueAround(const std::shared_ptr<KRAPISpotLatLonSearchRequest>& request,
                                                 maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                                                 const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    request->setDelegate(delegate, &KRSearchRequestDelegate::searchRequestSucceeded,
                         &KRSearchRequestDelegate::searchRequestFailed);
    request->setCoordinate(coordinate);
    request->setSearchDistanceInKM(searchDistanceOfFacade());
    request->setMaxNumberOfSpotsReturned(kSearchPageSize);
    request->setManualRequest(true);
    request->setAdjustZoomLevelAfterSearch(adjustZoomLevelAfterSearch);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
}

void KRAPISpotLatLonSearchRequest::main() {
    if (!isUsableCoordinate(coordinate_)) {
        runWithoutAddress();
        return;
    }
    fnd::Value parameters{{"lat", coordinate_.latitude}, {"lon", coordinate_.longitude}};
    // Must come before the address is set, because that call works from the parameters gathered so
    // far.
    addSearchParameters(parameters);
    setURLForSpotServiceMethod("getSpotSetByLatLon", parameters);
    KRAPISpotSearchRequest::main();
}
