#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace velmora::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline standin::Reply replyWith(std::string body, int status = 200, HeaderList headers = {}) {
    standin::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

inline standin::Reply gzipReplyWith(std::string body) {
    standin::Reply reply = replyWith(std::move(body));
    reply.gzip = true;
    return reply;
}

inline standin::Reply redirectTo(std::string location, int status = 302) {
    standin::Reply reply = replyWith("", status, {{"Location", std::move(location)}});
    reply.contentType = "text/plain";
    return reply;
}

// Counts what a request delivered on the main loop. Held by shared_ptr in the
// callbacks so that a late delivery can never touch a finished test's stack.
struct Deliveries {
    int successes = 0;
    int failures = 0;
    bool onMainThread = true;

    int total() const { return successes + failures; }
};

// Requests against the stand-in server, run on a queue as the application
// runs them, with a fresh data home so that caches start empty.
class HttpTestFixture : public StandinServerTest {
protected:
    void TearDown() override {
        // Nothing of this test may run in the next one: stop the transfers,
        // then drop whatever they posted.
        queue_.cancelAllOperations();
        queue_.waitUntilAllOperationsAreFinished();
        fnd::MainLoop::main().reset();
        StandinServerTest::TearDown();
    }

    std::string url(const std::string& path) {
        return server().baseAddress() + (path.starts_with("/") ? path.substr(1) : path);
    }

    std::shared_ptr<net::HttpRequest> requestFor(const std::string& path) {
        auto request = net::HttpRequest::make(url(path));
        request->setDownloadCache(nullptr);
        return request;
    }

    std::shared_ptr<Deliveries> watch(net::HttpRequest& request) {
        auto deliveries = std::make_shared<Deliveries>();
        request.setOnSuccess([deliveries](net::HttpRequest&) {
            ++deliveries->successes;
            deliveries->onMainThread &= fnd::MainLoop::main().isMainThread();
        });
        request.setOnFailure([deliveries](net::HttpRequest&) {
            ++deliveries->failures;
            deliveries->onMainThread &= fnd::MainLoop::main().isMainThread();
        });
        return deliveries;
    }

    // Queues the request and pumps the main loop until one callback came.
    std::shared_ptr<Deliveries> run(const std::shared_ptr<net::HttpRequest>& request) {
        auto deliveries = watch(*request);
        queue_.addOperation(request);
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return deliveries->total() > 0; }))
            << "no callback for " << request->url();
        return deliveries;
    }

    fnd::OperationQueue& queue() { return queue_; }

private:
    TempHome home_;
    fnd::OperationQueue queue_{"net-tests", 4};
};

} // namespace velmora::test
