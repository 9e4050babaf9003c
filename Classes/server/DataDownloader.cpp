/*
 * Runs one request at a time per downloader, on a queue shared by all downloaders, and passes the
 * outcome to the caller's completion. A new fetch replaces an earlier one; success and failure
 * both end in finish, which resets the state before calling out. Objects come from init, since the
 * callbacks rely on weak_from_this and so on shared ownership.
 */
#include "Classes/server/DataDownloader.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"

namespace {
fnd::OperationQueue& downloadQueue() {
    // Never destroyed: downloads may still finish while the process exits.
    static auto* queue = [] {
        auto* made = new fnd::OperationQueue("DataDownloader", 4);
        // Their answers come back to the main loop, which waits for them.
        made->setCountsAsMainLoopWork(true);
        return made;
    }();
    return *queue;
}
} // namespace

std::shared_ptr<DataDownloader> DataDownloader::init() {
    return fnd::make<DataDownloader>();
}

void DataDownloader::fetchDataWithRequest(std::shared_ptr<net::HttpRequest> request,
                                          Completion completionHandler) {
    // Drops a download still under way, whose completion then does not run.
    cancelConnection();
    responseData_.clear();
    completionBlock_ = std::move(completionHandler);
    dataConnection_ = std::move(request);
    // The downloader holds the request, so a strong capture would keep both alive in a cycle. If
    // the downloader is gone by then, the answer is dropped.
    std::weak_ptr<DataDownloader> weakSelf = weak_from_this();
    dataConnection_->setOnSuccess([weakSelf](net::HttpRequest& finished) {
        if (auto self = weakSelf.lock()) {
            self->finish(finished.responseData(), std::nullopt);
        }
    });
    dataConnection_->setOnFailure([weakSelf](net::HttpRequest& failed) {
        if (auto self = weakSelf.lock()) {
            self->finish(std::nullopt, failed.error());
        }
    });
    isRunning_ = true;
    downloadQueue().addOperation(dataConnection_);
}

void DataDownloader::cancelConnection() {
    if (!dataConnection_) {
        return;
    }
    // Callbacks go first, so that cancelling cannot lead back into finish.
    dataConnection_->clearCallbacks();
    dataConnection_->cancel();
    dataConnection_.reset();
    isRunning_ = false;
}

void DataDownloader::finish(std::optional<std::string> data, std::optional<net::HttpError> error) {
    responseData_ = data.value_or(std::string());
    isRunning_ = false;
    dataConnection_.reset();
    // Moved to a local so that the completion may start another fetch on this object without
    // overwriting the function being run.
    auto completion = std::move(completionBlock_);
    completionBlock_ = nullptr;
    if (completion) {
        completion(std::move(data), std::move(error));
    }
}
