#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpResult.h"
#include "platform/net/ReplyLimits.h"
#include "platform/net/UrlCache.h"

namespace net {

class DownloadCache;

// Process-wide HTTP defaults, and the two ways to send a request without
// managing an HttpRequest: a blocking GET for code that already runs on a
// worker thread, and a fire-and-forget GET.
class HttpClient {
public:
    // 30 seconds unless changed; new HttpRequests take it.
    static double defaultTimeoutSeconds();
    static void setDefaultTimeoutSeconds(double seconds);
    // None unless set; new HttpRequests take it.
    static std::shared_ptr<DownloadCache> defaultDownloadCache();
    static void setDefaultDownloadCache(std::shared_ptr<DownloadCache> cache);

    struct GetOptions {
        // 0 or less: defaultTimeoutSeconds().
        double timeoutSeconds = 0;
        HttpHeaders headers;
        UrlCachePolicy urlCachePolicy = UrlCachePolicy::ReloadIgnoringCacheData;
        // See HttpRequest::setMaximumResponseBytes.
        std::size_t maximumResponseBytes = ReplyLimits::kData;
        // Whether a 2xx body is what was asked for (a picture that decodes,
        // say) and so may answer for the address later; every 2xx body is
        // kept when unset. A body it refuses is returned but not kept, so
        // that the next call asks the server again.
        std::function<bool(const std::string& body)> isWorthStoring;
    };

    // Blocks the calling thread for the whole transfer, so the application
    // calls it on worker threads. Gzip replies are decoded. The download cache
    // is not used; the shared UrlCache as the options say.
    static HttpResult get(const std::string& url, const GetOptions& options);
    static HttpResult get(const std::string& url, double timeoutSeconds = 0, HttpHeaders headers = {});

    // Sends one GET on a small internal queue and returns at once. Nothing is
    // read from or written to any cache, and nothing of the outcome is reported.
    static void getAndForget(const std::string& url, double timeoutSeconds);
    // Blocks until every getAndForget so far has finished (tests, shutdown).
    static void waitForForgottenRequests();
};

} // namespace net
