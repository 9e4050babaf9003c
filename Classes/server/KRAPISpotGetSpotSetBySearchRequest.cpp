/*
 * Starts text searches for spots and turns each text into a getSpotSetBySearch call. The factory
 * fills in the request completely before queueing it, because main() later reads the text and the
 * radius from the request's own fields. main() then either sets the address and goes on to the
 * shared run, or ends without an address.
 */
#include "Classes/server/KRAPISpotGetSpotSetBySearchRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/Log.h"

namespace {
constexpr std::uint64_t kMapModePageSize = 1;
} // namespace

std::shared_ptr<KRAPISpotGetSpotSetBySearchRequest> KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch(
    std::optional<std::string> search, bool mapMode,
    const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetSpotSetBySearchRequest>();
    request->setDelegate(delegate, &KRSearchRequestDelegate::searchRequestSucceeded,
                         &KRSearchRequestDelegate::searchRequestFailed);
    request->setSearch(std::move(search));
    request->setSearchDistanceInKM(searchDistanceOfFacade());
    request->setManualRequest(true);
    request->setAdjustZoomLevelAfterSearch(true);
    // Apart from the log line, the mode decides only the page size: 1 in map mode, otherwise 20.
    request->setMaxNumberOfSpotsReturned(mapMode ? kMapModePageSize : kSearchPageSize);
    fnd::Log::info(mapMode ? "requestWithBySearch-mapMode=true" : "requestWithBySearch-mapMode=false");
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPISpotGetSpotSetBySearchRequest::main() {
    if (!search_ || search_->empty()) {
        runWithoutAddress();
        return;
    }
    fnd::Value parameters{{"search", *search_}, {"search_dist", searchDistanceInKM()}};
    setURLForSpotServiceMethod("getSpotSetBySearch", parameters);
    KRAPISpotSearchRequest::main();
}
