/*
 * Fetches spot-dot map tiles into the shared tile cache and reads them back from it. Both static
 * entry points build a request through tileRequest and look the tile up by its URL, so a lookup
 * and a download of one tile must yield the same address. A tile without a fresh copy is queued,
 * and requestFinished lets its reply through to the base class only once it has proved to be a
 * picture.
 */
#include "Classes/server/KRAPIMapGetMapTileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/UIDevice.h"
#include "platform/graphics/Image.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/ReplyLimits.h"

namespace {
constexpr const char* kTileService = "krengine/rest/map/";
} // namespace

KRAPIMapGetMapTileRequest::KRAPIMapGetMapTileRequest(fnd::Passkey key) : KRAPIRequest(key) {
    setSecondsToCache(kTileLifetimeSeconds);
    setMaximumResponseBytes(net::ReplyLimits::kTile);
}

std::shared_ptr<KRAPIMapGetMapTileRequest>
KRAPIMapGetMapTileRequest::tileRequest(std::int64_t tileX, std::int64_t tileY, std::int64_t zoom) {
    auto request = fnd::make<KRAPIMapGetMapTileRequest>();
    request->tileX_ = tileX;
    request->tileY_ = tileY;
    request->zoom_ = zoom;
    request->setURL();
    return request;
}

bool KRAPIMapGetMapTileRequest::requestWithTileX(
    std::int64_t tileX, std::int64_t tileY, std::int64_t zoom, MapRect mapRect, double zoomScale,
    const std::shared_ptr<KRAPIMapGetMapTileRequestDelegate>& delegate) {
    auto request = tileRequest(tileX, tileY, zoom);
    request->setDelegate(delegate, &KRAPIMapGetMapTileRequestDelegate::requestDidFinishLoad);
    const auto api = KRAPI::sharedKRAPI();
    // For a fresh tile the request is dropped unqueued and the delegate hears nothing; the caller
    // can read the bytes with cachedDataForTileX.
    if (api->mapTileCache()->hasFreshResponse(request->url())) {
        return true;
    }
    request->setUserInfo(KRUserInfo{{"mr_origin_x", mapRect.x},
                                    {"mr_origin_y", mapRect.y},
                                    {"mr_size_w", mapRect.width},
                                    {"mr_size_h", mapRect.height},
                                    {"zoomScale", static_cast<float>(zoomScale)}});
    request->setDownloadCache(api->mapTileCache());
    request->setQueuePriority(fnd::QueuePriority::VeryLow);
    api->enqueueAPIRequest(request);
    return false;
}

std::optional<std::string>
KRAPIMapGetMapTileRequest::cachedDataForTileX(std::int64_t tileX, std::int64_t tileY, std::int64_t zoom) {
    return KRAPI::sharedKRAPI()->mapTileCache()->cachedResponseData(tileRequest(tileX, tileY, zoom)->url());
}

void KRAPIMapGetMapTileRequest::setURL() {
    // The cast drops any fraction of the screen scale before the multiplication, so a scale of 2
    // gives a dot size of 6. The size is part of the URL, so tiles for different whole scales have
    // separate addresses.
    const auto dotSize = 3 * static_cast<std::int64_t>(UIDevice::mainScreenScale());
    fnd::Value parameters{{"spot_types", "1"}, {"spot_size", dotSize}, {"bg", "0"},      {"x", tileX_},
                          {"y", tileY_},       {"zoom", zoom_},        {"format", "raw"}};
    setURLForService(kTileService, "getMapTile", parameters);
}

void KRAPIMapGetMapTileRequest::main() {
    // The setters change the tile's numbers but not the URL, so it is built again from the current
    // values.
    setURL();
    KRAPIRequest::main();
}

void KRAPIMapGetMapTileRequest::requestFinished() {
    std::string problem;
    if (!pictureOfReply(problem)) {
        // A stored reply that is no tile must not answer for a week.
        if (const auto& cache = downloadCache()) {
            cache->removeCachedResponse(url());
        }
        failWithoutPicture(problem);
        return;
    }
    KRAPIRequest::requestFinished();
}
