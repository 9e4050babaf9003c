/*
 * Fetches the spots with active alerts for one device type. The factory sets up and queues the
 * request, main() builds its address and requestFinished() reads the spots from the reply.
 */
#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

namespace {
// The device type of this kind of phone in the server's device list.
constexpr const char* kActiveAlertsPhoneDeviceType = "4";
} // namespace

std::shared_ptr<KRAPISpotGetSpotSetByActiveAlertsRequest>
KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(
    const std::shared_ptr<KRSpotSetRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetSpotSetByActiveAlertsRequest>();
    request->setDelegate(delegate, &KRSpotSetRequestDelegate::spotSetRequestSucceeded,
                         &KRSpotSetRequestDelegate::spotSetRequestFailed);
    // Replaces the general cache time set at construction, so it has to follow make() and precede
    // the queueing.
    request->setSecondsToCache(kSecondsToCache);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPISpotGetSpotSetByActiveAlertsRequest::main() {
    fnd::Value parameters{{"device_type_ids", kActiveAlertsPhoneDeviceType}};
    setURLForSpotServiceMethod("getSpotSetByActiveAlerts", parameters);
    KRAPISpotRequest::main();
}

void KRAPISpotGetSpotSetByActiveAlertsRequest::requestFinished() {
    // The spots are read first, so that they are there when the base class finishes the request.
    readSpots();
    KRAPISpotRequest::requestFinished();
}
