/*
 * Asks for the spots inside a map region. The factory turns the region's centre and spans into two
 * corners, fixes marker size, page size and flags, and queues the request. When it runs, main()
 * sends the stored values as parameters, logs them and hands over to the search base class, which
 * builds the result from the reply.
 */
#include "Classes/server/KRAPISpotGetSpotSetByZoomLevelRequest.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {
// The zoom is single precision: widened to a double it would reach the
// server as 10.300000190734863 instead of 10.3.
std::string shortestText(float number) {
    // The shortest text of a float is far below 32 characters, so the result needs no error check.
    // to_chars writes no terminating zero, hence the end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}
} // namespace

std::shared_ptr<KRAPISpotGetSpotSetByZoomLevelRequest>
KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(
    float zoomLevel, const maps::CoordinateRegion& region,
    const std::shared_ptr<KRSearchRequestDelegate>& delegate, bool nowcast) {
    auto request = fnd::make<KRAPISpotGetSpotSetByZoomLevelRequest>();
    request->setDelegate(delegate, &KRSearchRequestDelegate::searchRequestSucceeded,
                         &KRSearchRequestDelegate::searchRequestFailed);
    // A span covers the full height or width, so each corner lies half a span from the centre:
    // centre latitude 50 with a span of 4 gives 48 to 52.
    const double halfLatitudeSpan = region.span.latitudeDelta / 2.0;
    const double halfLongitudeSpan = region.span.longitudeDelta / 2.0;
    request->minCoordinate_ = {region.center.latitude - halfLatitudeSpan,
                               region.center.longitude - halfLongitudeSpan};
    request->maxCoordinate_ = {region.center.latitude + halfLatitudeSpan,
                               region.center.longitude + halfLongitudeSpan};
    request->zoomLevel_ = zoomLevel;
    request->markerWidth_ = kMarkerSize;
    request->markerHeight_ = kMarkerSize;
    request->nowcast_ = nowcast;
    request->setMaxNumberOfSpotsReturned(kSearchPageSize);
    request->setManualRequest(true);
    request->setAdjustZoomLevelAfterSearch(false);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::shared_ptr<KRAPISpotGetSpotSetByZoomLevelRequest>
KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(
    float zoomLevel, const maps::CoordinateRegion& region,
    const std::shared_ptr<KRSearchRequestDelegate>& delegate) {
    return requestWithZoomLevel(zoomLevel, region, delegate, false);
}

void KRAPISpotGetSpotSetByZoomLevelRequest::main() {
    // nowcast goes out as the number 1 or 0; the base class compares it with 1 when it orders the
    // spot types.
    fnd::Value parameters{
        {"lat_min", minCoordinate_.latitude}, {"lon_min", minCoordinate_.longitude},
        {"lat_max", maxCoordinate_.latitude}, {"lon_max", maxCoordinate_.longitude},
        {"marker_h", markerHeight_},          {"marker_w", markerWidth_},
        {"zoom", shortestText(zoomLevel_)},   {"nowcast", nowcast_ ? 1 : 0},
    };
    fnd::Log::info("### DEBUG START ###");
    // Shows only this method's own parameters: the units, page and sort order are added afterwards
    // by setURLForSpotServiceMethod().
    for (const auto& [key, value] : parameters.items()) {
        fnd::Log::info(fnd::format("%@: %@", key, value));
    }
    fnd::Log::info("### DEBUG END ###");
    setURLForSpotServiceMethod("getSpotSetByZoomLevel", parameters);
    KRAPISpotSearchRequest::main();
}
