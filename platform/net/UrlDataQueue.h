#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace net {

class DownloadCache;

// What a UrlDataQueue request carries back to its delegate.
struct UrlDataRequest {
    std::string url;
    // Never null.
    std::shared_ptr<const fnd::Value> userInfo;
};

class UrlDataQueueDelegate {
public:
    virtual ~UrlDataQueueDelegate() = default;
    // Main thread: the bytes for request.url are in the cache now.
    virtual void requestDidFinishLoad([[maybe_unused]] const UrlDataRequest& request) {}
};

// Loads by URL into a permanent, URL-keyed data cache that answers whatever
// the age of what it holds (map tiles and the like, each at most
// ReplyLimits::kTile). Requests answer from the
// cache when they can; otherwise one download per URL runs, however many ask
// for it, and every asker hears of it on the main thread once the bytes are
// stored. Only replies with a 2xx status whose body passes the request's
// check are stored; a failed load tells nobody, so the next request tries
// again.
//
// The cache reads (hasDataForUrl, dataForUrl) and cancelRequestsForDelegate
// are thread-safe; startRequest is main-thread.
class UrlDataQueue {
public:
    using BodyCheck = std::function<bool(std::string_view body)>;

    // Stores under `cache`, at most `maxConcurrentDownloads` at once.
    explicit UrlDataQueue(std::shared_ptr<DownloadCache> cache, std::size_t maxConcurrentDownloads = 4);
    ~UrlDataQueue();
    UrlDataQueue(const UrlDataQueue&) = delete;
    UrlDataQueue& operator=(const UrlDataQueue&) = delete;

    // Caches/TileCache of the current data home; a new queue comes when the
    // home has changed, so that each test home gets its own.
    static std::shared_ptr<UrlDataQueue> shared();

    const std::shared_ptr<DownloadCache>& cache() const;

    bool hasDataForUrl(const std::string& url) const;
    std::optional<std::string> dataForUrl(const std::string& url) const;

    // `delegateKey` names the delegate for cancelRequestsForDelegate (its
    // address); the delegate itself is not kept alive. An empty check stores
    // every 2xx body.
    void startRequest(const std::string& url, std::weak_ptr<UrlDataQueueDelegate> delegate,
                      const void* delegateKey, fnd::Value userInfo, BodyCheck check = {});
    // Nobody of this delegate hears of a load from now on. A download that
    // others still wait for goes on; one nobody waits for is stopped.
    void cancelRequestsForDelegate(const void* delegateKey);

    // Tests: downloads under way, and downloads started since the queue was made.
    std::size_t downloadsInFlight() const;
    std::size_t downloadsStarted() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace net
