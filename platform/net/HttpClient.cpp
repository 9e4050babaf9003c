/*
 * Blocking and fire-and-forget GETs built on HttpRequest, next to the process-wide defaults that
 * each new request copies. The blocking get asks the shared UrlCache first when the policy lets
 * it, otherwise runs a request on the calling thread, copies the outcome into an HttpResult and
 * offers it to the same cache. Both ways detach the request from the download cache, so UrlCache
 * is the only cache involved here. The defaults share one mutex, while the forgotten requests
 * share one small queue.
 */
#include "platform/net/HttpClient.h"

#include <cctype>
#include <charconv>
#include <mutex>

#include <curl/curl.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpRequest.h"

namespace net {

namespace {

constexpr double kInitialDefaultTimeoutSeconds = 30;
// Log lines and similar one-way messages: a couple at once is plenty.
constexpr std::size_t kForgottenRequestConcurrency = 2;

struct Defaults {
    std::mutex mutex;
    double timeoutSeconds = kInitialDefaultTimeoutSeconds;
    std::shared_ptr<DownloadCache> downloadCache;
};

// Built on first use, which C++ makes thread-safe, so other static initialisers may call it too.
Defaults& defaults() {
    static Defaults instance;
    return instance;
}

fnd::OperationQueue& forgottenRequestQueue() {
    static fnd::OperationQueue queue("net.get-and-forget", kForgottenRequestConcurrency);
    return queue;
}

std::string lowerCased(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char before the call.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Expects lower-cased text. Parsing stops at the first non-digit, so "max-age=60, public" gives
// 60. A missing, non-numeric or overflowing number gives nullopt, which lets the caller fall back
// to Expires.
std::optional<double> maxAgeSeconds(const std::string& cacheControl) {
    const auto at = cacheControl.find("max-age=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // 8 is the length of "max-age=".
    const char* first = cacheControl.data() + at + 8;
    const char* last = cacheControl.data() + cacheControl.size();
    long seconds = 0;
    if (std::from_chars(first, last, seconds).ec != std::errc()) {
        return std::nullopt;
    }
    return static_cast<double>(seconds);
}

// Freshness as the reply itself declares it; without a declaration the
// reply is kept but never answers without a new transfer under the protocol
// policy.
double protocolLifetime(const HttpHeaders& headers) {
    const std::string cacheControl = lowerCased(headers.value("Cache-Control"));
    // Checked before max-age, so "no-cache, max-age=60" gives 0 and not 60.
    if (cacheControl.find("no-cache") != std::string::npos) {
        return 0;
    }
    if (auto maxAge = maxAgeSeconds(cacheControl)) {
        return *maxAge;
    }
    const auto expires = headers.get("Expires");
    if (!expires) {
        return 0;
    }
    const time_t expiry = curl_getdate(expires->c_str(), nullptr);
    if (expiry < 0) {
        return 0;
    }
    // Measuring Expires against the server's own Date cancels any difference between the two
    // clocks: Date 12:00 and Expires 12:10 give 600 seconds even when the local clock is an hour
    // off. The local clock serves only when Date is missing or unreadable.
    const auto date = headers.get("Date");
    const time_t serverNow = date ? curl_getdate(date->c_str(), nullptr) : -1;
    const double reference = serverNow >= 0 ? static_cast<double>(serverNow) : fnd::Clock::now();
    return std::max(0.0, static_cast<double>(expiry) - reference);
}

bool forbidsStoring(const HttpHeaders& headers) {
    return lowerCased(headers.value("Cache-Control")).find("no-store") != std::string::npos;
}

HttpResult resultFromCache(const std::string& url, const CachedResponse& cached) {
    HttpResult result;
    result.statusCode = cached.statusCode;
    result.headers = cached.headers;
    result.body = cached.body;
    // The cache keeps its entries under addresses without credentials.
    result.finalUrl = url;
    result.fromCache = true;
    return result;
}

HttpResult resultFromRequest(const HttpRequest& request) {
    HttpResult result;
    result.error = request.error();
    // After an error the reply fields keep their defaults, so the caller must look at the error
    // first.
    if (!result.error) {
        result.statusCode = request.responseStatusCode();
        result.headers = request.responseHeaders();
        result.body = request.responseData();
        result.finalUrl = request.finalUrl();
    }
    return result;
}

void storeInUrlCache(UrlCache& cache, const std::string& url, const HttpResult& result) {
    if (!result.receivedReply() || result.statusCode < 200 || result.statusCode >= 300 ||
        forbidsStoring(result.headers)) {
        return;
    }
    CachedResponse response;
    response.url = url;
    response.statusCode = result.statusCode;
    response.headers = result.headers;
    response.body = result.body;
    response.storedAt = fnd::Clock::now();
    response.lifetimeSeconds = protocolLifetime(result.headers);
    cache.storeCachedResponse(response);
}

} // namespace

double HttpClient::defaultTimeoutSeconds() {
    auto& state = defaults();
    std::scoped_lock lock(state.mutex);
    return state.timeoutSeconds;
}

void HttpClient::setDefaultTimeoutSeconds(double seconds) {
    auto& state = defaults();
    std::scoped_lock lock(state.mutex);
    state.timeoutSeconds = seconds;
}

std::shared_ptr<DownloadCache> HttpClient::defaultDownloadCache() {
    auto& state = defaults();
    // The returned copy shares ownership, so the cache outlives a concurrent
    // setDefaultDownloadCache for as long as the caller holds it.
    std::scoped_lock lock(state.mutex);
    return state.downloadCache;
}

void HttpClient::setDefaultDownloadCache(std::shared_ptr<DownloadCache> cache) {
    auto& state = defaults();
    std::scoped_lock lock(state.mutex);
    state.downloadCache = std::move(cache);
}

HttpResult HttpClient::get(const std::string& url, const GetOptions& options) {
    // Stays null under ReloadIgnoringCacheData, which therefore skips the store below as well as
    // the lookup.
    std::shared_ptr<UrlCache> cache;
    if (options.urlCachePolicy != UrlCachePolicy::ReloadIgnoringCacheData) {
        cache = UrlCache::shared();
        if (auto cached = cache->cachedResponse(url)) {
            // ReturnCacheDataElseLoad accepts an entry of any age. Under the other policies a
            // stale entry is passed over and the whole reply is fetched again, without a
            // conditional request.
            if (options.urlCachePolicy == UrlCachePolicy::ReturnCacheDataElseLoad ||
                cached->isFresh(fnd::Clock::now())) {
                return resultFromCache(url, *cached);
            }
        }
    }
    auto request = HttpRequest::make(url);
    // make() has already attached the default download cache, so it has to be taken off again
    // here.
    request->setDownloadCache(nullptr);
    request->setCachePolicy(CachePolicy::DoNotReadFromNorWriteToCache);
    request->setTimeoutSeconds(options.timeoutSeconds > 0 ? options.timeoutSeconds : defaultTimeoutSeconds());
    request->requestHeaders() = options.headers;
    request->setMaximumResponseBytes(options.maximumResponseBytes);
    request->startSynchronous();
    HttpResult result = resultFromRequest(*request);
    // isWorthStoring is asked about any reply that arrived, a 404 included; the 2xx test follows
    // in storeInUrlCache.
    if (cache &&
        (!options.isWorthStoring || !result.receivedReply() || options.isWorthStoring(result.body))) {
        storeInUrlCache(*cache, url, result);
    }
    return result;
}

HttpResult HttpClient::get(const std::string& url, double timeoutSeconds, HttpHeaders headers) {
    // The URL cache policy keeps its default, so this overload neither reads nor fills the
    // UrlCache.
    GetOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.headers = std::move(headers);
    return get(url, options);
}

void HttpClient::getAndForget(const std::string& url, double timeoutSeconds) {
    auto request = HttpRequest::make(url);
    request->setDownloadCache(nullptr);
    request->setCachePolicy(CachePolicy::DoNotReadFromNorWriteToCache);
    request->setTimeoutSeconds(timeoutSeconds > 0 ? timeoutSeconds : defaultTimeoutSeconds());
    // The queue takes over the only reference held here. No callbacks are set, so the outcome
    // reaches nobody.
    forgottenRequestQueue().addOperation(std::move(request));
}

void HttpClient::waitForForgottenRequests() {
    forgottenRequestQueue().waitUntilAllOperationsAreFinished();
}

} // namespace net
