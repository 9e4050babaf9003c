#include "Classes/server/TaggedURLConnection.h"

#include "Classes/server/TaggedURLConnectionDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"

namespace {
fnd::OperationQueue& connectionQueue() {
    // Never destroyed: transfers may still finish while the process exits.
    static auto* queue = [] {
        auto* made = new fnd::OperationQueue("TaggedURLConnection", 4);
        // Their answers come back to the main loop, which waits for them.
        made->setCountsAsMainLoopWork(true);
        return made;
    }();
    return *queue;
}
} // namespace

std::shared_ptr<TaggedURLConnection>
TaggedURLConnection::initWithRequest(std::shared_ptr<net::HttpRequest> request,
                                     std::weak_ptr<TaggedURLConnectionDelegate> delegate,
                                     bool startImmediately, std::string tag) {
    if (!request) {
        return nullptr;
    }
    auto connection = fnd::make<TaggedURLConnection>(std::move(request), std::move(delegate), std::move(tag));
    if (startImmediately) {
        connection->start();
    }
    return connection;
}

TaggedURLConnection::TaggedURLConnection(fnd::Passkey, std::shared_ptr<net::HttpRequest> request,
                                         std::weak_ptr<TaggedURLConnectionDelegate> delegate, std::string tag)
    : request_(std::move(request)), delegate_(std::move(delegate)), tag_(std::move(tag)) {}

TaggedURLConnection::~TaggedURLConnection() = default;

void TaggedURLConnection::start() {
    if (started_) {
        return;
    }
    started_ = true;
    running_ = true;
    // The callbacks hold the connection until one of them has run (or the
    // connection is cancelled), as a running connection is held by its loop.
    auto self = shared_from_this();
    request_->setOnSuccess([self](net::HttpRequest&) {
        self->finish();
        if (auto delegate = self->delegate_.lock()) {
            delegate->connectionDidFinishLoading(*self);
        }
    });
    request_->setOnFailure([self](net::HttpRequest& failed) {
        self->finish();
        if (auto delegate = self->delegate_.lock()) {
            delegate->connectionDidFailWithError(
                *self, failed.error().value_or(net::HttpError{net::HttpError::Code::Internal, "no reply"}));
        }
    });
    connectionQueue().addOperation(request_);
}

void TaggedURLConnection::cancel() {
    if (!running_) {
        return;
    }
    running_ = false;
    request_->clearCallbacks();
    request_->cancel();
}

void TaggedURLConnection::finish() {
    running_ = false;
    request_->clearCallbacks();
}
