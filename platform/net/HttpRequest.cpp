/*
 * Runs one HTTP exchange from URL check to callback. performRequest clears the old results, tries
 * the download cache, transfers if needed, stores or revalidates, and then calls the reply or
 * failure hook. The hooks only mark an outcome through deliver; operationDidFinish later posts the
 * owner's callback to the main loop. A stale cache entry found on the way is kept in
 * staleCachedResponse_, which adds the conditional headers and supplies the body after a 304.
 * Cancellation is checked at several stages and suppresses the callback.
 */
#include "platform/net/HttpRequest.h"

#include <cctype>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TemporaryChange.h"
#include "platform/foundation/TextCase.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpClient.h"

namespace net {

namespace {

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

bool isLatin1Charset(const std::string& contentType) {
    const std::string lower = fnd::TextCase::lower(contentType);
    return lower.find("charset=iso-8859-1") != std::string::npos ||
           lower.find("charset=latin1") != std::string::npos ||
           lower.find("charset=\"iso-8859-1\"") != std::string::npos;
}

std::string latin1ToUtf8(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: 0xE9 becomes
            // 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::make(std::string url) {
    return fnd::make<HttpRequest>(std::move(url));
}

// The defaults are read once, at construction; changing them later leaves existing requests as
// they are.
HttpRequest::HttpRequest(fnd::Passkey key, std::string url)
    : fnd::Operation(key), url_(std::move(url)), timeoutSeconds_(HttpClient::defaultTimeoutSeconds()),
      downloadCache_(HttpClient::defaultDownloadCache()), userInfo_(std::make_unique<fnd::Value>()) {}

// Defined here because the header only forward-declares CachedResponse, and destroying the
// unique_ptr to it needs the complete type.
HttpRequest::~HttpRequest() = default;

void HttpRequest::addRequestHeader(std::string name, std::string value) {
    // Uses set, so an earlier field of the same name is replaced, not joined by a second one.
    requestHeaders_.set(name, std::move(value));
}

void HttpRequest::setUserInfo(fnd::Value userInfo) {
    *userInfo_ = std::move(userInfo);
}

void HttpRequest::clearCallbacks() {
    onSuccess_ = nullptr;
    onFailure_ = nullptr;
}

std::string HttpRequest::responseString() const {
    if (isLatin1Charset(responseHeaders_.value("Content-Type"))) {
        return latin1ToUtf8(responseData_);
    }
    return responseData_;
}

void HttpRequest::startSynchronous() {
    // Exceptions other than std::exception pass through to the caller; the
    // request must not stay synchronous (and silent) after them.
    fnd::TemporaryChange synchronous(synchronous_, true);
    if (isCancelled()) {
        // Clears what an earlier run may have left, so that the caller sees the cancellation and
        // no old reply.
        resetResults();
        error_ = HttpError{HttpError::Code::Cancelled, "the request was cancelled"};
    } else {
        try {
            main();
        } catch (const std::exception& exception) {
            fnd::Log::error("http: request for " + fnd::Log::redact(url_) + " threw: " + exception.what());
        }
    }
}

void HttpRequest::main() {
    performRequest();
}

void HttpRequest::performRequest() {
    resetResults();
    // Must follow resetResults, which empties originalUrl_. The hooks' log lines use this value.
    originalUrl_ = url_;
    if (auto problem = checkUrl()) {
        runFailureHook(std::move(*problem));
        return;
    }
    if (answerFromCache()) {
        runReplyHook();
        return;
    }
    if (!transferWithRetries()) {
        return;
    }
    // A 304 without a stale entry, say because the caller set If-None-Match itself, goes to the
    // hook as an ordinary reply; it is not stored, being outside 2xx.
    if (responseStatusCode_ == 304 && staleCachedResponse_) {
        reuseStoredReplyAfterNotModified();
    } else {
        storeReplyIfCacheable();
    }
    runReplyHook();
}

void HttpRequest::resetResults() {
    responseStatusCode_ = 0;
    responseHeaders_.clear();
    responseData_.clear();
    originalUrl_.clear();
    finalUrl_.clear();
    didUseCachedResponse_ = false;
    error_.reset();
    retryCount_ = 0;
    // An entry left from an earlier run would add its validators to the new request and could
    // answer for the wrong URL.
    staleCachedResponse_.reset();
    delivered_ = false;
}

std::optional<HttpError> HttpRequest::checkUrl() const {
    if (url_.empty()) {
        return HttpError{HttpError::Code::InvalidUrl, "the request has no URL"};
    }
    const auto colon = url_.find(':');
    if (colon == std::string::npos || colon == 0) {
        return HttpError{HttpError::Code::InvalidUrl, "not an absolute URL: " + fnd::Log::redact(url_)};
    }
    const std::string scheme = fnd::TextCase::lower(url_.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        return HttpError{HttpError::Code::UnsupportedScheme,
                         "only http and https are allowed, not " + scheme};
    }
    return std::nullopt;
}

// The cache speaks for GET only: other methods change things on the server.
bool HttpRequest::usesCache() const {
    // An empty method counts as GET. The comparison is case-sensitive, so "get" bypasses the
    // cache.
    return downloadCache_ && cachePolicy_ != CachePolicy::DoNotReadFromNorWriteToCache &&
           (method_.empty() || method_ == "GET");
}

bool HttpRequest::answerFromCache() {
    // ReloadIgnoringCacheData skips only this lookup; usesCache still holds for it, so the new
    // reply can be stored.
    if (!usesCache() || cachePolicy_ == CachePolicy::ReloadIgnoringCacheData) {
        return false;
    }
    auto cached = downloadCache_->cachedResponse(url_);
    if (!cached) {
        return false;
    }
    if (cachePolicy_ == CachePolicy::UseCacheAnyAgeElseLoad || cached->isFresh(fnd::Clock::now())) {
        adoptCachedResponse(*cached);
        return true;
    }
    // Kept for headersToSend and for a possible 304. This must happen before the transfer is set
    // up.
    staleCachedResponse_ = std::make_unique<CachedResponse>(std::move(*cached));
    return false;
}

void HttpRequest::adoptCachedResponse(const CachedResponse& cached) {
    responseStatusCode_ = cached.statusCode;
    responseHeaders_ = cached.headers;
    responseData_ = cached.body;
    // The cache keeps its entries under addresses without credentials.
    finalUrl_ = url_;
    didUseCachedResponse_ = true;
}

HttpHeaders HttpRequest::headersToSend() const {
    // Works on a copy so that the conditional headers never end up in requestHeaders_, where a
    // later run would send them again.
    HttpHeaders headers = requestHeaders_;
    if (allowCompressedResponse_ && !headers.contains("Accept-Encoding")) {
        headers.set("Accept-Encoding", "gzip");
    }
    if (staleCachedResponse_) {
        if (auto etag = staleCachedResponse_->etag(); !etag.empty()) {
            // Replaces a value the caller gave, since a 304 must refer to the entry held here.
            headers.set("If-None-Match", std::move(etag));
        }
        if (auto lastModified = staleCachedResponse_->lastModified(); !lastModified.empty()) {
            headers.set("If-Modified-Since", std::move(lastModified));
        }
    }
    return headers;
}

// Returns true when a reply arrived; otherwise the failure has been handled
// (or, when cancelled, deliberately not).
bool HttpRequest::transferWithRetries() {
    CurlTransfer::Request transfer;
    transfer.url = url_;
    transfer.method = method_;
    transfer.headers = headersToSend();
    transfer.body = body_;
    transfer.timeoutSeconds = timeoutSeconds_;
    transfer.maximumBodyBytes = maximumResponseBytes_;
    transfer.redirects = redirectPolicy_;
    transfer.isCancelled = [this] { return isCancelled(); };

    CurlTransfer::Reply reply = CurlTransfer::perform(transfer);
    // Only time-outs are repeated, each with the full time limit: 2 retries at 30 seconds can hold
    // the thread for about 90 seconds.
    while (reply.error && reply.error->code == HttpError::Code::TimedOut &&
           retryCount_ < numberOfTimesToRetryOnTimeout_ && !isCancelled()) {
        ++retryCount_;
        reply = CurlTransfer::perform(transfer);
    }
    // Tested before the reply's own error, so a cancelled request never reaches the failure hook,
    // and a reply that arrived meanwhile is dropped.
    if (isCancelled()) {
        error_ = HttpError{HttpError::Code::Cancelled, "the request was cancelled"};
        return false;
    }
    if (reply.error) {
        runFailureHook(std::move(*reply.error));
        return false;
    }
    responseStatusCode_ = reply.statusCode;
    responseHeaders_ = std::move(reply.headers);
    responseData_ = std::move(reply.body);
    finalUrl_ = std::move(reply.finalUrl);
    return true;
}

void HttpRequest::reuseStoredReplyAfterNotModified() {
    // Has to come before adoptCachedResponse, which overwrites the 304's headers with the stored
    // ones.
    downloadCache_->refreshResponse(url_, secondsToCache_, responseHeaders_);
    // adoptCachedResponse resets finalUrl_ to the request's URL; the address this transfer really
    // ended at is put back afterwards.
    const std::string finalUrl = finalUrl_;
    adoptCachedResponse(*staleCachedResponse_);
    finalUrl_ = finalUrl;
}

void HttpRequest::storeReplyIfCacheable() {
    // The subclass is asked last, so isReplyWorthStoring sees only 2xx replies that the cache
    // could take.
    if (!usesCache() || !isSuccessStatus(responseStatusCode_) || !isReplyWorthStoring()) {
        return;
    }
    CachedResponse response;
    response.url = url_;
    response.statusCode = responseStatusCode_;
    response.headers = responseHeaders_;
    response.body = responseData_;
    response.storedAt = fnd::Clock::now();
    // The lifetime comes from the request's setting, not from the reply's Cache-Control or
    // Expires.
    response.lifetimeSeconds = secondsToCache_;
    downloadCache_->storeResponse(std::move(response), cacheStoragePolicy_);
}

// A subclass's parser that throws must not take the caller's callback with
// it: the reply still arrived, so the success callback still comes.
void HttpRequest::runReplyHook() {
    try {
        requestFinished();
        return;
    } catch (const std::exception& exception) {
        fnd::Log::error("http: reply handler for " + fnd::Log::redact(originalUrl_) +
                        " threw: " + exception.what());
    } catch (...) {
        fnd::Log::error("http: reply handler for " + fnd::Log::redact(originalUrl_) + " threw");
    }
    // An override that threw after calling the base has already delivered. Otherwise the qualified
    // call goes straight to the base and does not enter the throwing override again.
    if (!delivered_) {
        HttpRequest::requestFinished();
    }
}

void HttpRequest::runFailureHook(HttpError error) {
    try {
        // Passes a copy, because the original is still needed if the override throws.
        failWithError(error);
        return;
    } catch (const std::exception& exception) {
        fnd::Log::error("http: failure handler for " + fnd::Log::redact(originalUrl_) +
                        " threw: " + exception.what());
    } catch (...) {
        fnd::Log::error("http: failure handler for " + fnd::Log::redact(originalUrl_) + " threw");
    }
    if (!delivered_) {
        HttpRequest::failWithError(std::move(error));
    }
}

void HttpRequest::requestFinished() {
    deliver(true);
}

void HttpRequest::failWithError(HttpError error) {
    error_ = std::move(error);
    deliver(false);
}

void HttpRequest::deliver(bool success) {
    // The first outcome wins. Synchronous runs stop here too, which is why their hooks run but
    // their callbacks do not.
    if (delivered_ || synchronous_ || isCancelled()) {
        return;
    }
    delivered_ = true;
    deliverySucceeded_ = success;
}

// The callback is posted once the operation has finished rather than from the
// reply hook, so that a callback that enqueues the next request finds this
// worker about to be free instead of waking another thread.
void HttpRequest::operationDidFinish() {
    if (!delivered_ || synchronous_) {
        return;
    }
    // The captured pointer keeps the request alive until the posted function has run, even if the
    // owner lets go of it earlier.
    auto self = std::static_pointer_cast<HttpRequest>(weak_from_this().lock());
    if (!self) {
        fnd::Log::warning("http: a request not held by a shared_ptr cannot deliver its callback");
        return;
    }
    const bool success = deliverySucceeded_;
    // The callbacks are read on the main thread, where their owner sets and
    // clears them, so the worker never races with clearCallbacks().
    fnd::MainLoop::main().post([self, success] {
        // Checked again because the request may be cancelled between posting and running.
        if (self->isCancelled()) {
            return;
        }
        // A copy, so the callback may call clearCallbacks or set a new one without destroying the
        // function that is running.
        const Callback callback = success ? self->onSuccess_ : self->onFailure_;
        if (callback) {
            callback(*self);
        }
    });
}

} // namespace net
