/*
 * Runs a batch of requests on an OperationQueue and writes each good reply to its file.
 * addRequest() records the request in pending_ and go() hands the recorded ones over; when one
 * ends, requestEnded() takes it out of pending_, judges and stores the reply, runs the callbacks
 * and lets reportEndIfDone() see whether the batch is over. started_, cancelled_ and endReported_
 * are not reset once set, so a queue serves one batch.
 */
#include "platform/net/DownloadQueue.h"

#include <algorithm>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"

namespace net {

std::shared_ptr<DownloadQueue> DownloadQueue::make() {
    return fnd::make<DownloadQueue>();
}

DownloadQueue::DownloadQueue(fnd::Passkey)
    : transfers_(std::make_unique<fnd::OperationQueue>("DownloadQueue", kDefaultMaxConcurrentDownloads)) {}

DownloadQueue::~DownloadQueue() {
    cancelAllOperations();
}

void DownloadQueue::setMaxConcurrentOperationCount(std::size_t count) {
    transfers_->setMaxConcurrentOperationCount(count);
}

std::size_t DownloadQueue::peakConcurrentDownloads() const {
    return transfers_->peakConcurrentOperationCount();
}

std::size_t DownloadQueue::transfersInProgress() const {
    return transfers_->operationCount();
}

void DownloadQueue::addRequest(std::shared_ptr<HttpRequest> request, std::filesystem::path destination) {
    if (!request || cancelled_) {
        return;
    }
    // Weak, because pending_ owns the request and the request owns these callbacks; a strong
    // pointer would close a cycle.
    const std::weak_ptr<DownloadQueue> weak = weak_from_this();
    request->setOnSuccess([weak](HttpRequest& done) {
        if (auto queue = weak.lock()) {
            queue->requestEnded(done, true);
        }
    });
    request->setOnFailure([weak](HttpRequest& done) {
        if (auto queue = weak.lock()) {
            queue->requestEnded(done, false);
        }
    });
    pending_.push_back({request, std::move(destination)});
    if (started_) {
        transfers_->addOperation(std::move(request));
    }
}

void DownloadQueue::go() {
    if (started_ || cancelled_) {
        return;
    }
    started_ = true;
    for (const Entry& entry : pending_) {
        transfers_->addOperation(entry.request);
    }
    if (pending_.empty()) {
        const std::weak_ptr<DownloadQueue> weak = weak_from_this();
        fnd::MainLoop::main().post([weak] {
            if (auto queue = weak.lock()) {
                queue->reportEndIfDone();
            }
        });
    }
}

void DownloadQueue::cancelAllOperations() {
    // Set first, so that requestEnded() ignores a request that ends during the calls below.
    cancelled_ = true;
    cancelPending();
    transfers_->cancelAllOperations();
}

void DownloadQueue::cancelPending() {
    auto entries = std::move(pending_);
    pending_.clear();
    for (Entry& entry : entries) {
        entry.request->clearCallbacks();
        entry.request->cancel();
    }
}

void DownloadQueue::requestEnded(HttpRequest& request, bool arrived) {
    if (cancelled_) {
        return;
    }
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [&request](const Entry& entry) { return entry.request.get() == &request; });
    if (found == pending_.end()) {
        return;
    }
    // The copy keeps the request alive once its entry is erased, as pending_ may have held the
    // last pointer to it.
    const Entry entry = *found;
    pending_.erase(found);
    const int status = request.responseStatusCode();
    bool stored = arrived && status >= 200 && status <= 299 && (!check_ || check_(request.responseData()));
    if (stored) {
        stored = fnd::AtomicFile::write(entry.destination, request.responseData());
    }
    // A callback may release the owner's last pointer to the queue, which is still used
    // afterwards.
    const auto protector = shared_from_this();
    if (stored) {
        if (didFinish_) {
            didFinish_(request);
        }
    } else {
        // Comes before the failure is reported: if one of four pending downloads fails, the other
        // three are dropped without a callback and didFail_ already sees requestsCount() at 0.
        if (cancelOnFailure_) {
            cancelPending();
        }
        if (didFail_) {
            didFail_(request);
        }
    }
    reportEndIfDone();
}

void DownloadQueue::reportEndIfDone() {
    if (cancelled_ || endReported_ || !started_ || !pending_.empty()) {
        return;
    }
    // Set before the callback, so that the end is not reported twice if the callback leads back
    // here.
    endReported_ = true;
    if (queueDidFinish_) {
        queueDidFinish_(*this);
    }
}

} // namespace net
