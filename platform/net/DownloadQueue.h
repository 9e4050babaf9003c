#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/Passkey.h"

namespace fnd {
class OperationQueue;
}

namespace net {

class HttpRequest;

// A batch of downloads into files: at most four at a time (unless told
// otherwise), nothing before go(), and the first failed download cancels
// the ones still pending. Each download reports that it finished or failed,
// and the queue reports once that every download has ended, all on the main
// thread. A download counts as finished only when its reply had a 2xx
// status, passed the body check and was written to its file (through a
// temporary file); anything else is a failure and writes nothing.
//
// cancelAllOperations() is the owner's way out: from then on no callback
// runs and no file is written, so a new batch may take over the files.
//
// Main thread only.
class DownloadQueue : public std::enable_shared_from_this<DownloadQueue> {
public:
    using RequestCallback = std::function<void(HttpRequest& request)>;
    using QueueCallback = std::function<void(DownloadQueue& queue)>;
    using BodyCheck = std::function<bool(std::string_view body)>;

    static constexpr std::size_t kDefaultMaxConcurrentDownloads = 4;

    static std::shared_ptr<DownloadQueue> make();
    explicit DownloadQueue(fnd::Passkey);
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    void setMaxConcurrentOperationCount(std::size_t count);
    void setShouldCancelAllRequestsOnFailure(bool cancel) { cancelOnFailure_ = cancel; }
    void setBodyCheck(BodyCheck check) { check_ = std::move(check); }
    void setRequestDidFinish(RequestCallback callback) { didFinish_ = std::move(callback); }
    void setRequestDidFail(RequestCallback callback) { didFail_ = std::move(callback); }
    void setQueueDidFinish(QueueCallback callback) { queueDidFinish_ = std::move(callback); }

    // The request's own callbacks are replaced by the queue's.
    void addRequest(std::shared_ptr<HttpRequest> request, std::filesystem::path destination);
    // Starts the downloads added so far and any added later. A queue without
    // downloads reports its end on a later turn of the main loop.
    void go();
    void cancelAllOperations();

    // Downloads that have not ended yet.
    std::size_t requestsCount() const { return pending_.size(); }
    bool isCancelled() const { return cancelled_; }
    // The most that ever ran at once, and transfers not yet wound up
    // (cancelled ones included).
    std::size_t peakConcurrentDownloads() const;
    std::size_t transfersInProgress() const;

private:
    struct Entry {
        std::shared_ptr<HttpRequest> request;
        std::filesystem::path destination;
    };

    void requestEnded(HttpRequest& request, bool arrived);
    void cancelPending();
    void reportEndIfDone();

    std::unique_ptr<fnd::OperationQueue> transfers_;
    std::vector<Entry> pending_;
    bool started_ = false;
    bool cancelled_ = false;
    bool endReported_ = false;
    bool cancelOnFailure_ = true;
    BodyCheck check_;
    RequestCallback didFinish_;
    RequestCallback didFail_;
    QueueCallback queueDidFinish_;
};

} // namespace net
