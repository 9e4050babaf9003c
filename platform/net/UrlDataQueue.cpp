/*
 * Serves data by URL out of a download cache and fills that cache on a miss. startRequest either
 * queues an answer for a later turn of the main loop, joins the download already listed for the
 * URL, or starts a new one. A finished transfer comes back through State::finish, which takes its
 * entry out of the map, stores an acceptable body and then tells the waiters. One mutex guards
 * both maps and both counters, and it is released before delegates are told or requests are queued
 * or cancelled. Handlers and posted tasks hold the state weakly, so they do nothing once it is
 * gone.
 */
#include "platform/net/UrlDataQueue.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ReplyLimits.h"

namespace net {

namespace {

// The key is only compared, never dereferenced, so it still works for cancelling after the
// delegate has expired.
struct UrlDataWaiter {
    std::weak_ptr<UrlDataQueueDelegate> delegate;
    const void* key = nullptr;
    std::shared_ptr<const fnd::Value> userInfo;
};

// A transfer, queued or running, with everyone who waits for its URL. An entry in the map has at
// least one waiter: startRequest adds the first, and cancelRequestsForDelegate erases an entry
// whose list runs empty.
struct UrlDataDownload {
    std::shared_ptr<HttpRequest> request;
    std::vector<UrlDataWaiter> waiters;
    // Comes from the request that started the download; callers that join later do not replace it.
    UrlDataQueue::BodyCheck check;
};

// Call this without holding the mutex: a delegate may start or cancel requests from its callback,
// and the mutex is not recursive. Expired delegates are skipped, and a live one is held for the
// length of its call.
void tellUrlDataWaiters(const std::string& url, const std::vector<UrlDataWaiter>& waiters) {
    for (const UrlDataWaiter& waiter : waiters) {
        if (auto delegate = waiter.delegate.lock()) {
            delegate->requestDidFinishLoad(UrlDataRequest{url, waiter.userInfo});
        }
    }
}

} // namespace

struct UrlDataQueue::State {
    std::shared_ptr<DownloadCache> cache;
    fnd::OperationQueue transfers;
    mutable std::mutex mutex;
    std::unordered_map<std::string, UrlDataDownload> downloads;
    // Answers from the cache that wait for their turn of the main loop.
    std::unordered_map<std::uint64_t, UrlDataWaiter> cacheAnswers;
    std::uint64_t nextCacheAnswer = 0;
    std::size_t started = 0;

    State(std::shared_ptr<DownloadCache> storage, std::size_t concurrent)
        : cache(std::move(storage)), transfers("UrlDataQueue", concurrent) {}

    void finish(const std::string& url, const HttpRequest& request, bool arrived);
};

void UrlDataQueue::State::finish(const std::string& url, const HttpRequest& request, bool arrived) {
    UrlDataDownload download;
    {
        std::scoped_lock lock(mutex);
        auto found = downloads.find(url);
        // A cancelled request can still report back after its entry was erased, or after a new
        // download took the same URL. Comparing the request pointer keeps that late report from
        // ending the newer download.
        if (found == downloads.end() || found->second.request.get() != &request) {
            return;
        }
        // Moving the entry out keeps the request alive while its reply is read below, and lets the
        // rest run without the lock.
        download = std::move(found->second);
        downloads.erase(found);
    }
    const int status = request.responseStatusCode();
    // Nothing is stored or told here, but the entry is already gone, so the next startRequest for
    // the URL downloads again. A 204 passes this test, a 304 does not.
    if (!arrived || status < 200 || status > 299) {
        return;
    }
    if (download.check && !download.check(request.responseData())) {
        return;
    }
    CachedResponse response;
    response.url = url;
    response.statusCode = status;
    response.headers = request.responseHeaders();
    response.body = request.responseData();
    response.storedAt = fnd::Clock::now();
    // Storing comes before telling, because delegates expect to find the bytes in the cache when
    // they are called.
    cache->storeResponse(std::move(response), CacheStoragePolicy::Permanent);
    tellUrlDataWaiters(url, download.waiters);
}

UrlDataQueue::UrlDataQueue(std::shared_ptr<DownloadCache> cache, std::size_t maxConcurrentDownloads)
    : state_(std::make_shared<State>(std::move(cache), maxConcurrentDownloads)) {}

UrlDataQueue::~UrlDataQueue() {
    state_->transfers.cancelAllOperations();
}

// The first call creates the queue because the pointer is null, even if the generation is still 0.
// After a change of generation the old queue lives on only as long as somebody else holds it.
std::shared_ptr<UrlDataQueue> UrlDataQueue::shared() {
    static std::mutex mutex;
    static std::shared_ptr<UrlDataQueue> shared;
    static std::uint64_t sharedHomeGeneration = 0;
    std::scoped_lock lock(mutex);
    const std::uint64_t generation = fnd::AppDirectories::homeGeneration();
    if (!shared || sharedHomeGeneration != generation) {
        shared = std::make_shared<UrlDataQueue>(DownloadCache::inCachesFolder("TileCache"));
        sharedHomeGeneration = generation;
    }
    return shared;
}

const std::shared_ptr<DownloadCache>& UrlDataQueue::cache() const {
    return state_->cache;
}

// Asks for the bytes themselves and tests for their presence, not their length.
bool UrlDataQueue::hasDataForUrl(const std::string& url) const {
    return state_->cache->cachedResponseData(url).has_value();
}

std::optional<std::string> UrlDataQueue::dataForUrl(const std::string& url) const {
    return state_->cache->cachedResponseData(url);
}

void UrlDataQueue::startRequest(const std::string& url, std::weak_ptr<UrlDataQueueDelegate> delegate,
                                const void* delegateKey, fnd::Value userInfo, BodyCheck check) {
    UrlDataWaiter waiter{std::move(delegate), delegateKey,
                         std::make_shared<const fnd::Value>(std::move(userInfo))};
    const std::weak_ptr<State> weak = state_;
    if (hasDataForUrl(url)) {
        std::uint64_t ticket = 0;
        {
            std::scoped_lock lock(state_->mutex);
            // Each cached answer gets a ticket of its own, so two requests for one URL, say
            // tickets 0 and 1, are answered separately, and cancelling one leaves the other in
            // place.
            ticket = state_->nextCacheAnswer++;
            state_->cacheAnswers.emplace(ticket, std::move(waiter));
        }
        // Posting the answer means the delegate is not called from inside startRequest, and gives
        // cancelRequestsForDelegate a chance to withdraw it first.
        fnd::MainLoop::main().post([weak, ticket, url] {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            std::vector<UrlDataWaiter> waiters;
            {
                std::scoped_lock lock(state->mutex);
                auto found = state->cacheAnswers.find(ticket);
                // The ticket is missing when the request was cancelled before this turn of the
                // loop.
                if (found == state->cacheAnswers.end()) {
                    return;
                }
                waiters.push_back(std::move(found->second));
                state->cacheAnswers.erase(found);
            }
            tellUrlDataWaiters(url, waiters);
        });
        return;
    }
    std::shared_ptr<HttpRequest> request;
    {
        std::scoped_lock lock(state_->mutex);
        auto found = state_->downloads.find(url);
        if (found != state_->downloads.end()) {
            found->second.waiters.push_back(std::move(waiter));
            return;
        }
        request = HttpRequest::make(url);
        // The request keeps away from caches because finish does the storing, and only after the
        // status and the body check have passed.
        request->setCachePolicy(CachePolicy::DoNotReadFromNorWriteToCache);
        request->setDownloadCache(nullptr);
        request->setMaximumResponseBytes(ReplyLimits::kTile);
        request->setOnSuccess([weak, url](HttpRequest& done) {
            if (auto state = weak.lock()) {
                state->finish(url, done, true);
            }
        });
        request->setOnFailure([weak, url](HttpRequest& done) {
            if (auto state = weak.lock()) {
                state->finish(url, done, false);
            }
        });
        UrlDataDownload download;
        download.request = request;
        download.waiters.push_back(std::move(waiter));
        download.check = std::move(check);
        state_->downloads.emplace(url, std::move(download));
        ++state_->started;
    }
    // The entry must be in the map before the transfer can end, since finish ignores a request it
    // does not find there. The lock is released by now because finish takes it too.
    state_->transfers.addOperation(request);
}

// Removes the delegate's pending cache answers and its place in each download. If two delegates
// wait for one URL, cancelling the first leaves the download running and cancelling the second
// stops it.
void UrlDataQueue::cancelRequestsForDelegate(const void* delegateKey) {
    std::vector<std::shared_ptr<HttpRequest>> abandoned;
    {
        std::scoped_lock lock(state_->mutex);
        std::erase_if(state_->cacheAnswers,
                      [delegateKey](const auto& entry) { return entry.second.key == delegateKey; });
        for (auto it = state_->downloads.begin(); it != state_->downloads.end();) {
            std::erase_if(it->second.waiters,
                          [delegateKey](const UrlDataWaiter& waiter) { return waiter.key == delegateKey; });
            if (it->second.waiters.empty()) {
                abandoned.push_back(it->second.request);
                it = state_->downloads.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Cancelled outside the lock, so that a failure handler that ran during cancel could enter
    // finish without a deadlock. Finish would then find no entry and return.
    for (const auto& request : abandoned) {
        request->cancel();
    }
}

std::size_t UrlDataQueue::downloadsInFlight() const {
    std::scoped_lock lock(state_->mutex);
    // Counts transfers still waiting for a free slot as well as running ones.
    return state_->downloads.size();
}

std::size_t UrlDataQueue::downloadsStarted() const {
    std::scoped_lock lock(state_->mutex);
    return state_->started;
}

} // namespace net
