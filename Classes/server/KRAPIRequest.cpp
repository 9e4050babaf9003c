/*
 * Composes the addresses of the REST server and sets the cache and retry defaults of its requests.
 * A new request copies the session token and primary activity out of the settings;
 * setURLForService() later passes these copies to addressForService(), which merges them with the
 * device and application keys and escapes the result into a query. Picture requests use the two
 * functions at the end to decode a reply or to end in a failure.
 */
#include "Classes/server/KRAPIRequest.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRServerConstants.h"
#include "Classes/server/UIImage.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/net/DownloadCache.h"

namespace {
constexpr int kRetriesOnTimeout = 3;

// A value with a text form goes as that text, a null as an empty string and the rest as JSON. The
// fallback is computed even when the text is used.
std::string queryText(const fnd::Value& value) {
    return fnd::textValue(value).value_or(value.is_null() ? std::string() : fnd::toJson(value));
}
} // namespace

std::shared_ptr<KRAPIRequest> KRAPIRequest::initWithToken() {
    return fnd::make<KRAPIRequest>();
}

// Token and activity are fixed at construction: a sign-in that happens later does not change a
// request that already exists. The cache settings are defaults that a factory may replace before
// queueing.
KRAPIRequest::KRAPIRequest(fnd::Passkey key) : net::HttpRequest(key) {
    setAllowCompressedResponse(true);
    setDownloadCache(net::DownloadCache::sharedCache());
    setCacheStoragePolicy(net::CacheStoragePolicy::Permanent);
    setCachePolicy(net::CachePolicy::UseCacheIfFreshElseRevalidate);
    setSecondsToCache(static_cast<double>(KRAPI::sharedKRAPI()->secondsToCache()));
    setNumberOfTimesToRetryOnTimeout(kRetriesOnTimeout);
    // One suite lookup for both keys: this runs for every request.
    const auto settings = KRAPI::userDefaults();
    token_ = settings->stringForKey("tl_token");
    primaryActivity_ = settings->stringForKey("primaryActivity");
}

std::string KRAPIRequest::deviceIdentifier() {
    // Every request sends it, and its inputs hardly ever change: remember the
    // digest of the last input.
    static std::mutex lock;
    static std::string lastInput;
    static std::string lastDigest;
    std::string input = fnd::Device::hardwareAddress() + fnd::Bundle::identifier();
    // The lock covers the two remembered strings, which all threads share; the input is local and
    // is built before it.
    std::scoped_lock guard(lock);
    // The empty digest marks the first call, when an empty input would otherwise match the empty
    // lastInput.
    if (input != lastInput || lastDigest.empty()) {
        // Hash first, then move: the move gives the input's text away.
        lastDigest = fnd::Md5::hexDigest(input);
        lastInput = std::move(input);
    }
    return lastDigest;
}

void KRAPIRequest::addCommonKeys(fnd::Value& parameters, const std::optional<std::string>& token,
                                 const std::optional<std::string>& activity) {
    parameters["device_id"] = deviceIdentifier();
    parameters["device_type"] = fnd::Device::model();
    parameters["device_os"] = fnd::Device::systemVersion();
    parameters["vl_ver"] = fnd::Bundle::bundleVersion();
    parameters["tl_apikey"] = fnd::AppConfig::apiKey();
    parameters["v"] = KRServerConstants::protocolVersion;
    if (token) {
        parameters["tl_token"] = *token;
    }
    if (activity) {
        parameters["activity"] = *activity;
    }
}

std::string KRAPIRequest::addressForService(std::string_view service, std::string_view method,
                                            fnd::Value& parameters, const std::optional<std::string>& token,
                                            const std::optional<std::string>& activity) {
    // Anything but an object is dropped and replaced, since the keys below need an object to go
    // into.
    if (!parameters.is_object()) {
        parameters = fnd::Value::object();
    }
    addCommonKeys(parameters, token, activity);

    // Each key and value is escaped on its own, so that an "&" or "=" typed
    // into a value reaches the server as part of that value.
    fnd::UrlEscape::Pairs pairs;
    for (const auto& [key, value] : parameters.items()) {
        pairs.emplace_back(key, queryText(value));
    }
    // Nothing is put between the parts, so a service brings its own closing slash:
    // "krengine/rest/profile/" and "updateUserSettings" give
    // "krengine/rest/profile/updateUserSettings?" and the query after the base address.
    return fnd::format("%@%@%@?%@", fnd::AppConfig::serverBaseAddress(), service, method,
                       fnd::UrlEscape::buildQuery(pairs));
}

void KRAPIRequest::setURLForService(std::string_view service, std::string_view method,
                                    fnd::Value& parameters) {
    std::string address = addressForService(service, method, parameters, token_, primaryActivity_);
    // The parameters travel in the query, so GET is expected. Another method is reported, but the
    // address is still set.
    if (this->method() != "GET") {
        KR_REPORT_ASSERT("");
    }
    setUrl(std::move(address));
}

// The reason is written only when null is returned. Status 204 passes the range test, so its
// outcome rests on the decoding; 304 is refused before its bytes are looked at.
std::shared_ptr<gfx::Image> KRAPIRequest::pictureOfReply(std::string& problem) const {
    const int status = responseStatusCode();
    if (status < 200 || status >= 300) {
        problem = fnd::format("the server answered HTTP %d", status);
        return nullptr;
    }
    auto image = UIImage::imageWithScaledData(responseData());
    if (!image) {
        problem = "the reply is not an image";
    }
    return image;
}

void KRAPIRequest::failWithoutPicture(const std::string& problem) {
    // The address carries the session token and the API key in its query, hence the redaction
    // before logging.
    fnd::Log::warning(fnd::format("no picture from %@: %@", fnd::Log::redact(originalUrl()), problem));
    failWithError(net::HttpError{net::HttpError::Code::Internal, problem});
}
