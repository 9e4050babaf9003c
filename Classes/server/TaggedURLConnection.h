#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Passkey.h"

class TaggedURLConnectionDelegate;

namespace net {
class HttpRequest;
}

// A URL connection that carries a text tag, so that one delegate can tell
// several connections apart. The connection keeps itself alive while it
// runs; the delegate is not owned and hears nothing once it has gone.
// Started, cancelled and answered on the main thread.
class TaggedURLConnection : public std::enable_shared_from_this<TaggedURLConnection> {
public:
    static std::shared_ptr<TaggedURLConnection>
    initWithRequest(std::shared_ptr<net::HttpRequest> request,
                    std::weak_ptr<TaggedURLConnectionDelegate> delegate, bool startImmediately,
                    std::string tag);

    TaggedURLConnection(fnd::Passkey, std::shared_ptr<net::HttpRequest> request,
                        std::weak_ptr<TaggedURLConnectionDelegate> delegate, std::string tag);
    ~TaggedURLConnection();
    TaggedURLConnection(const TaggedURLConnection&) = delete;
    TaggedURLConnection& operator=(const TaggedURLConnection&) = delete;

    // Once; later calls do nothing.
    void start();
    // No callback follows.
    void cancel();
    bool isRunning() const { return running_; }

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // The request, and once it has finished its reply.
    const std::shared_ptr<net::HttpRequest>& request() const { return request_; }

private:
    void finish();

    std::shared_ptr<net::HttpRequest> request_;
    std::weak_ptr<TaggedURLConnectionDelegate> delegate_;
    std::string tag_;
    bool started_ = false;
    bool running_ = false;
};
