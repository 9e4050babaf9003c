/*
 * Completes spot searches by building a search result from the reply before the base class
 * finishes the request. For the statuses success and no data the reply is read; other statuses, or
 * a reply that cannot be read, end with an empty result. The zoom flag is copied onto whichever
 * result was made.
 */
#include "Classes/server/KRAPISpotSearchRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRSearchResult.h"

std::shared_ptr<KRAPISpotSearchRequest> KRAPISpotSearchRequest::initWithToken() {
    return fnd::make<KRAPISpotSearchRequest>();
}

bool KRAPISpotSearchRequest::isUsableCoordinate(const maps::Coordinate& coordinate) {
    // Both ends of the ranges are included. A NaN fails every comparison and so is unusable.
    return coordinate.latitude >= -90.0 && coordinate.latitude <= 90.0 && coordinate.longitude >= -180.0 &&
           coordinate.longitude <= 180.0;
}

void KRAPISpotSearchRequest::runWithoutAddress() {
    ignoreJSONResponeAndSetStatusCode(kStatusNoData);
    KRAPIJSONRequest::main();
}

std::uint64_t KRAPISpotSearchRequest::searchDistanceOfFacade() {
    return static_cast<std::uint64_t>(KRAPI::sharedKRAPI()->searchDistanceInKM());
}

void KRAPISpotSearchRequest::requestFinished() {
    buildSearchResult();
    KRAPISpotRequest::requestFinished();
}

void KRAPISpotSearchRequest::buildSearchResult() {
    const std::int64_t status = statusCode();
    searchResult_.reset();
    if (status == kStatusSuccess || status == kStatusNoData) {
        // With status no data this only empties the spot list; the meta-data below is still read.
        readSpots();
        try {
            searchResult_ = KRSearchResult::initWithSearchResultData(KRDataRow(jsonResponse()));
            searchResult_->setSpots(receivedSpots());
        } catch (const std::exception& exception) {
            KR_REPORT_ERROR("Exception on search result creation. Caught %@: %@",
                            KRException::nameOf(exception), exception.what());
        }
    }
    // Also true when creating the result above threw.
    if (!searchResult_) {
        searchResult_ = KRSearchResult::initWithNoResults();
    }
    searchResult_->setAdjustZoomLevelAfterSearch(adjustZoomLevelAfterSearch_);
}
