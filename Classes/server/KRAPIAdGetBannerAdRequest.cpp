/*
 * Asks the server for a banner matching the user's activity, then downloads its image before the
 * request is finished. The queue runs main(), which sends the query; requestFinished() picks the
 * image and click addresses from the reply and passes them to loadBanner(). A failed image
 * download is reported and leaves the results unset, and the base class still finishes the
 * request.
 */
#include "Classes/server/KRAPIAdGetBannerAdRequest.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRException.h"
#include "platform/foundation/WebAddress.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"

namespace {
constexpr double kBannerLifetimeSeconds = 60;
constexpr double kImageTimeoutSeconds = 20;
} // namespace

std::shared_ptr<KRAPIAdGetBannerAdRequest> KRAPIAdGetBannerAdRequest::requestWithDelegate(
    const std::shared_ptr<KRAPIAdGetBannerAdRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIAdGetBannerAdRequest>();
    request->setDelegate(delegate, &KRAPIAdGetBannerAdRequestDelegate::kestalAdsGetBannerReady);
    request->setSecondsToCache(kBannerLifetimeSeconds);
    // Queued last, because the operation may start on another thread at once and must find its
    // delegate and cache time set.
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

// Matches the activity exactly, case included: "Fish" gives "_320x45,_fish", while "fish", an
// unlisted activity or none gives the plain "_320x45".
std::string KRAPIAdGetBannerAdRequest::bannerKindForActivity(const std::optional<std::string>& activity) {
    static const std::array<std::pair<const char*, const char*>, 4> kSponsoredKinds{{
        {"Windsurf", "_320x45,_pasquil"},
        {"Kite", "_320x45,_ondrel"},
        {"Sail", "_320x45,_marvento"},
        {"Fish", "_320x45,_fish"},
    }};
    if (activity) {
        for (const auto& [name, kind] : kSponsoredKinds) {
            if (*activity == name) {
                return kind;
            }
        }
    }
    return "_320x45";
}

void KRAPIAdGetBannerAdRequest::main() {
    fnd::Value parameters{{"what", bannerKindForActivity(primaryActivity())}};
    setURLForService("krengine/rest/ad/", "getBannerAd", parameters);
    KRAPIJSONRequest::main();
}

void KRAPIAdGetBannerAdRequest::requestFinished() {
    if (statusCode() == kStatusSuccess) {
        const fnd::Value* banner = fnd::member(jsonResponse(), "banner");
        const fnd::Value* image = banner ? fnd::member(*banner, "image_url") : nullptr;
        const fnd::Value* href = banner ? fnd::member(*banner, "href") : nullptr;
        if (image && href && !image->is_null() && !href->is_null()) {
            // loadBanner() signals failure by throwing. Catching it here keeps a bad image from
            // skipping the base class call below, which every reply has to reach.
            try {
                loadBanner(fnd::textValue(*image).value_or(""), fnd::textValue(*href).value_or(""));
            } catch (const std::exception& exception) {
                KR_REPORT_ERROR("Exception on advertisment image download. Caught %@: %@",
                                KRException::nameOf(exception), exception.what());
            }
        }
    }
    KRAPIJSONRequest::requestFinished();
}

// Throws KRException at the first step that fails. The two results are assigned only after the
// image has decoded, so a failed load leaves both as they were.
void KRAPIAdGetBannerAdRequest::loadBanner(const std::string& imageAddress, const std::string& clickAddress) {
    // The address comes from the server: only web addresses are fetched.
    if (!fnd::isWebAddress(imageAddress)) {
        throw KRException("InvalidAddress", "not a web address: " + imageAddress);
    }
    // Fetches within the running operation, so the request keeps its place among the queue's
    // concurrent requests until the image is in.
    const net::HttpResult result = net::HttpClient::get(imageAddress, kImageTimeoutSeconds);
    if (!result.receivedReply()) {
        throw KRException("DownloadFailed", result.error ? result.error->description() : "no reply");
    }
    auto image = gfx::Image::fromData(result.body);
    if (!image) {
        throw KRException("InvalidImage", "the banner is not an image");
    }
    adImage_ = std::move(image);
    adClickURL_ = clickAddress;
}
