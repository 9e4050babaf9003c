/*
 * Tests CurlTransfer from three sides: the choice made for a redirect, the stop of all transfers,
 * and who holds a transfer's connection. The redirect test only calls a function on URL strings,
 * while the other two run real requests against a local server that never answers. Those two first
 * wait until the server has seen the request, then stop or cancel it and look at both the client's
 * error and the server's view. Stopping lasts for the whole process, so it has to be undone before
 * another test runs.
 */
#include "platform/net/CurlTransfer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/net/HttpRequest.h"
#include "support/RawReplyServer.h"
#include "support/TempHome.h"

namespace curl_transfer_test {

using net::CurlTransfer;
using net::RedirectPolicy;
using Step = CurlTransfer::RedirectStep;

TEST(CurlTransferTest, ARedirectIsFollowedOnlyWhereItCannotLeakWhatTheRequestCarries) {
    struct Case {
        const char* name;
        const char* method;
        RedirectPolicy policy;
        const char* from;
        const char* to;
        Step step;
    };
    const Case cases[] = {
        {"same origin", "GET", RedirectPolicy::SameOrigin, "http://api.test/a", "http://api.test/b",
         Step::Follow},
        {"the default port spelt out", "GET", RedirectPolicy::SameOrigin, "https://api.test/a",
         "https://API.test:443/b", Step::Follow},
        {"a head request", "HEAD", RedirectPolicy::SameOrigin, "http://api.test/a", "http://api.test/b",
         Step::Follow},
        {"another port", "GET", RedirectPolicy::SameOrigin, "http://api.test/a", "http://api.test:8081/b",
         Step::Deliver},
        {"another host", "GET", RedirectPolicy::SameOrigin, "http://api.test/a", "http://other.test/a",
         Step::Deliver},
        {"up to https on the same host", "GET", RedirectPolicy::SameOrigin, "http://api.test/a",
         "https://api.test/a", Step::Deliver},
        {"another host for a picture", "GET", RedirectPolicy::AnyOrigin, "http://img.test/a",
         "https://cdn.test/a", Step::Follow},
        {"down from https", "GET", RedirectPolicy::AnyOrigin, "https://api.test/a", "http://api.test/a",
         Step::Deliver},
        {"a post", "POST", RedirectPolicy::AnyOrigin, "http://api.test/a", "http://api.test/b",
         Step::Deliver},
        {"a put", "PUT", RedirectPolicy::AnyOrigin, "http://api.test/a", "http://api.test/b", Step::Deliver},
        {"a local file", "GET", RedirectPolicy::AnyOrigin, "http://api.test/a", "file:///etc/passwd",
         Step::Unsupported},
        {"ftp", "GET", RedirectPolicy::AnyOrigin, "http://api.test/a", "ftp://api.test/a", Step::Unsupported},
        {"none followed, even on the same origin", "GET", RedirectPolicy::None, "http://api.test/a",
         "http://api.test/b", Step::Deliver},
        {"none followed, a local file is handed on too", "GET", RedirectPolicy::None, "http://api.test/a",
         "file:///etc/passwd", Step::Deliver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlTransfer::Request request;
        request.method = c.method;
        request.redirects = c.policy;
        EXPECT_EQ(CurlTransfer::redirectStep(request, c.from, c.to), c.step);
    }
}

// The end of the process: nothing may still be inside libcurl when the exit
// handlers take its TLS library down.
TEST(CurlTransferTest, StoppingEndsTheTransfersUnderWayAndRefusesLaterOnes) {
    velmora::test::TempHome home;
    velmora::test::RawReplyServer silent(velmora::test::RawReplyServer::silence());
    fnd::OperationQueue queue("curl-transfer-test", 2);
    auto running = net::HttpRequest::make(silent.baseAddress() + "never-answered");
    running->setDownloadCache(nullptr);
    // The server stays silent, so the request could otherwise end only by its timeout. 120 seconds
    // is long enough that the stop, and not the timeout, is what ends it.
    running->setTimeoutSeconds(120);
    queue.addOperation(running);
    // Without this wait the stop could come before the worker has connected, and the test would
    // see a refused transfer instead of one that was ended under way.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return silent.connectionCount() == 1; }));
    // The guard stands before the stop, so transfers are allowed again even if an ASSERT below
    // leaves the test early. Otherwise later tests in this process would get Cancelled for each
    // request.
    const fnd::ScopeGuard resume([] { CurlTransfer::resumeTransfersForTests(); });

    EXPECT_TRUE(CurlTransfer::stopAllTransfers(60));

    EXPECT_EQ(CurlTransfer::transfersInFlight(), 0);
    // The worker sets the error, so the test reads it only after the queue has finished with the
    // request.
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(running->error().has_value());
    EXPECT_EQ(running->error()->code, net::HttpError::Code::Cancelled);
    auto later = net::HttpRequest::make(silent.baseAddress() + "later");
    later->setDownloadCache(nullptr);
    later->startSynchronous();
    ASSERT_TRUE(later->error().has_value());
    EXPECT_EQ(later->error()->code, net::HttpError::Code::Cancelled);
    EXPECT_EQ(silent.connectionCount(), 1u) << "the later one never connects";
    fnd::MainLoop::main().reset();
}

// A transfer's connection stays this process's: a program started while it
// is under way (the web engine starts its helper processes so) holds no copy
// of it, and the server is let go as soon as the transfer is cancelled.
TEST(CurlTransferTest, AProgramStartedMeanwhileKeepsNoCopyOfTheConnection) {
    // Atomic because the handler blocks in waitForHangUp while the test thread pumps the main
    // loop, so the two run on different threads.
    std::atomic<int> asked{0};
    std::atomic<int> hangUps{0};
    velmora::test::RawReplyServer server([&](velmora::test::RawReplyServer::Connection& connection) {
        if (connection.readHead()) {
            ++asked;
            // The server sees a hang-up only when the last copy of the client's socket is closed.
            // A child process with an inherited copy would keep this call waiting after the client
            // has closed its own.
            connection.waitForHangUp();
            ++hangUps;
        }
    });
    std::atomic<bool> cancelled{false};
    CurlTransfer::Request request;
    request.url = server.baseAddress() + "held";
    request.timeoutSeconds = 600;
    // perform() runs on the async thread and asks this while the test thread sets the flag, so the
    // flag is atomic. It is captured by reference and must outlive the transfer.
    request.isCancelled = [&cancelled] { return cancelled.load(); };
    auto transfer = std::async(std::launch::async, [&request] { return CurlTransfer::perform(request); });
    // Declared after the future, so it runs before the future's destructor, which blocks until
    // perform() returns. Without it an early return would wait on a request that has 600 seconds
    // to run. After get() the future is no longer valid, hence the check.
    const fnd::ScopeGuard endTransfer([&] {
        cancelled = true;
        if (transfer.valid()) {
            transfer.wait();
        }
    });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return asked == 1; }));

    char program[] = "/bin/sleep";
    char duration[] = "600";
    char* arguments[] = {program, duration, nullptr};
    pid_t child = 0;
    // With no file actions and no attributes the child inherits every descriptor that is not
    // marked close-on-exec, which is the condition under test. It sleeps for 600 seconds, so its
    // own exit cannot close a copy during the check.
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, arguments, environ), 0);
    // Kills the child and then reaps it, so that no zombie is left. This runs at the end of the
    // test, so the child is still alive while the hang-up is awaited below.
    const fnd::ScopeGuard endChild([child] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    cancelled = true;
    EXPECT_EQ(transfer.get().error->code, net::HttpError::Code::Cancelled);

    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return hangUps == 1; }))
        << "the program held the connection";
}

} // namespace curl_transfer_test
