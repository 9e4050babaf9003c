#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"
#include "platform/net/CachePolicy.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/RedirectPolicy.h"
#include "platform/net/ReplyLimits.h"

namespace net {

class DownloadCache;
struct CachedResponse;

// One HTTP transfer, run as an operation: an OperationQueue worker calls
// main(), which does the transfer synchronously on that thread (with retries
// on time-out and the download cache), then runs the reply hook there and
// delivers the owner's callback on the main loop.
//
// Subclasses override main() to build their URL before calling the base, and
// requestFinished() to parse the reply on the worker thread before calling the
// base, so the success callback sees the parsed results.
//
// Configure the request before it starts; afterwards it belongs to the worker
// until the callback, and to the main thread from then on.
class HttpRequest : public fnd::Operation {
public:
    using Callback = std::function<void(HttpRequest&)>;

    static std::shared_ptr<HttpRequest> make(std::string url = {});
    // Takes the time-out and the download cache from HttpClient's defaults.
    explicit HttpRequest(fnd::Passkey, std::string url = {});
    ~HttpRequest() override;

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }
    HttpHeaders& requestHeaders() { return requestHeaders_; }
    const HttpHeaders& requestHeaders() const { return requestHeaders_; }
    void addRequestHeader(std::string name, std::string value);
    const std::string& body() const { return body_; }
    void setBody(std::string body) { body_ = std::move(body); }

    // For each transfer, retries included; 0 or less sets no limit.
    double timeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(double seconds) { timeoutSeconds_ = seconds; }
    int numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
    void setNumberOfTimesToRetryOnTimeout(int times) { numberOfTimesToRetryOnTimeout_ = times; }
    // The most the reply's body may hold, as sent and once decoded; a larger
    // one ends in onFailure with Code::ReplyTooLarge, never in a cut-off body.
    // ReplyLimits::kData unless set.
    std::size_t maximumResponseBytes() const { return maximumResponseBytes_; }
    void setMaximumResponseBytes(std::size_t bytes) { maximumResponseBytes_ = bytes; }
    // SameOrigin unless set; whatever it says, only GET and HEAD follow one.
    RedirectPolicy redirectPolicy() const { return redirectPolicy_; }
    void setRedirectPolicy(RedirectPolicy policy) { redirectPolicy_ = policy; }
    // Sends "Accept-Encoding: gzip". Encoded replies are decoded either way.
    bool allowCompressedResponse() const { return allowCompressedResponse_; }
    void setAllowCompressedResponse(bool allow) { allowCompressedResponse_ = allow; }

    const std::shared_ptr<DownloadCache>& downloadCache() const { return downloadCache_; }
    void setDownloadCache(std::shared_ptr<DownloadCache> cache) { downloadCache_ = std::move(cache); }
    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
    CacheStoragePolicy cacheStoragePolicy() const { return cacheStoragePolicy_; }
    void setCacheStoragePolicy(CacheStoragePolicy policy) { cacheStoragePolicy_ = policy; }
    // How long a stored reply answers without asking the server. 0: every
    // later use revalidates.
    double secondsToCache() const { return secondsToCache_; }
    void setSecondsToCache(double seconds) { secondsToCache_ = seconds; }

    const fnd::Value& userInfo() const { return *userInfo_; }
    void setUserInfo(fnd::Value userInfo);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // Called on the main thread: onSuccess for every reply that arrived,
    // whatever its status, including one answered from the cache; onFailure
    // when none arrived. Nothing is called for a cancelled request. The
    // request stays alive until its callback has run.
    void setOnSuccess(Callback callback) { onSuccess_ = std::move(callback); }
    void setOnFailure(Callback callback) { onFailure_ = std::move(callback); }
    // For an owner that goes away before the reply: call on the main thread.
    void clearCallbacks();

    int responseStatusCode() const { return responseStatusCode_; }
    const HttpHeaders& responseHeaders() const { return responseHeaders_; }
    const std::string& responseData() const { return responseData_; }
    // The body as UTF-8 text; a Latin-1 charset in Content-Type is converted.
    std::string responseString() const;
    // The URL the transfer started with, before any redirect.
    const std::string& originalUrl() const { return originalUrl_; }
    const std::string& finalUrl() const { return finalUrl_; }
    bool didUseCachedResponse() const { return didUseCachedResponse_; }
    const std::optional<HttpError>& error() const { return error_; }
    // Transfers repeated after a time-out.
    int retryCount() const { return retryCount_; }

    // Runs main() on the calling thread and returns when it is done; the
    // reply hooks run, the callbacks do not.
    void startSynchronous();

protected:
    void main() override;

    // Worker thread, once a reply is there (from the server or the cache).
    // The base delivers onSuccess on the main loop.
    virtual void requestFinished();
    // Worker thread, when no reply arrived. The base records the error and
    // delivers onFailure on the main loop.
    virtual void failWithError(HttpError error);

    // Worker thread, before a 2xx reply from the server is stored: a subclass
    // that finds the body unusable (cut short, not its format) keeps it out
    // of the cache, so that the next use asks the server again.
    virtual bool isReplyWorthStoring() { return true; }

    bool isSynchronous() const { return synchronous_; }
    void operationDidFinish() override;

private:
    void performRequest();
    void resetResults();
    std::optional<HttpError> checkUrl() const;
    bool usesCache() const;
    bool answerFromCache();
    void adoptCachedResponse(const CachedResponse& cached);
    HttpHeaders headersToSend() const;
    bool transferWithRetries();
    void reuseStoredReplyAfterNotModified();
    void storeReplyIfCacheable();
    void runReplyHook();
    void runFailureHook(HttpError error);
    void deliver(bool success);

    std::string url_;
    std::string method_ = "GET";
    HttpHeaders requestHeaders_;
    std::string body_;
    double timeoutSeconds_;
    int numberOfTimesToRetryOnTimeout_ = 0;
    std::size_t maximumResponseBytes_ = ReplyLimits::kData;
    RedirectPolicy redirectPolicy_ = RedirectPolicy::SameOrigin;
    bool allowCompressedResponse_ = false;
    std::shared_ptr<DownloadCache> downloadCache_;
    CachePolicy cachePolicy_ = CachePolicy::UseCacheIfFreshElseRevalidate;
    CacheStoragePolicy cacheStoragePolicy_ = CacheStoragePolicy::Session;
    double secondsToCache_ = 0;
    std::unique_ptr<fnd::Value> userInfo_;
    long tag_ = 0;
    Callback onSuccess_;
    Callback onFailure_;

    int responseStatusCode_ = 0;
    HttpHeaders responseHeaders_;
    std::string responseData_;
    std::string originalUrl_;
    std::string finalUrl_;
    bool didUseCachedResponse_ = false;
    std::optional<HttpError> error_;
    int retryCount_ = 0;

    std::unique_ptr<CachedResponse> staleCachedResponse_;
    bool synchronous_ = false;
    bool delivered_ = false;
    bool deliverySucceeded_ = false;
};

} // namespace net
