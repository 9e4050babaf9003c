#include "platform/web/LoopbackProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RawReplyServer.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace loopback_proxy_test {

using velmora::test::RawReplyServer;
using web::EngineLoadLimits;
using web::LoopbackProxy;

constexpr std::size_t kLimit = 1u << 20;
// What each hostile server sends at most: far past the limit.
constexpr std::size_t kHostileBytes = 64 * kLimit;

EngineLoadLimits smallLimits() {
    EngineLoadLimits limits;
    limits.maximumBodyBytes = kLimit;
    limits.timeoutSeconds = 2;
    limits.maximumTunnelBytes = kLimit;
    limits.tunnelIdleSeconds = 2;
    limits.tunnelLifetimeSeconds = 4;
    return limits;
}

// One exchange with the proxy as the engine makes it: the request's head
// as given, then everything the proxy sends until it closes the connection
// or has sent a whole reply.
struct Exchange {
    std::string reply;

    int status() const { return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0; }
    std::optional<std::string> field(const std::string& name) const {
        const auto head = reply.substr(0, reply.find("\r\n\r\n"));
        const auto at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) {
            return std::nullopt;
        }
        const auto start = at + name.size() + 4;
        return head.substr(start, head.find("\r\n", start) - start);
    }
    std::string body() const {
        const auto at = reply.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : reply.substr(at + 4);
    }
};

std::optional<Exchange> exchangeThrough(const LoopbackProxy& proxy, const std::string& head,
                                        double limitSeconds = 60) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(proxy.address().substr(17))));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(socket, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
        ::close(socket);
        return std::nullopt;
    }
    Exchange result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    char buffer[64 * 1024];
    for (;;) {
        // A whole reply with its length is enough: the proxy keeps the
        // connection for the next request.
        if (const auto end = result.reply.find("\r\n\r\n"); end != std::string::npos) {
            if (const auto length = result.field("Content-Length");
                length && result.reply.size() >= end + 4 + std::stoul(*length)) {
                break;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            ::close(socket);
            return std::nullopt;
        }
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        result.reply.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(socket);
    return result;
}

std::string get(const std::string& url, const std::string& accept = "*/*") {
    const auto hostStart = url.find("//") + 2;
    const std::string host = url.substr(hostStart, url.find('/', hostStart) - hostStart);
    return "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: " + accept +
           "\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n";
}

TEST(LoopbackProxyTest, APartOfAPageIsRedirectedOnlyOnItsOwnHost) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool navigation;
        bool allowed;
    };
    const Case cases[] = {
        {"a script, the same host", "http://ads.test/a.js", "http://ads.test/b.js", false, true},
        {"a script, up to https on its host", "http://ads.test/a.js", "https://ads.test:8443/a.js", false,
         true},
        {"a script, another host", "http://ads.test/a.js", "http://elsewhere.test/a.js", false, false},
        {"a script, a subdomain", "http://ads.test/a.js", "http://cdn.ads.test/a.js", false, false},
        {"a page's navigation, another host", "http://help.test/a", "https://www.help.test/a", true, true},
        {"a navigation to a file", "http://help.test/a", "file:///etc/passwd", true, false},
        {"a navigation to another scheme", "http://help.test/a", "ftp://help.test/a", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopbackProxy::mayRedirect(c.from, c.to, c.navigation), c.allowed);
    }
}

// The engine hands the proxy absolute addresses; the proxy fetches them and
// hands back the whole reply, decoded, with its own length.
TEST(LoopbackProxyTest, AWellBehavedReplyPassesDecodedWithItsFields) {
    velmora::test::StandinServer standin;
    standin.server().setReply("/page.js", standin::Reply{.body = std::string(5000, 'v'),
                                                         .contentType = "text/javascript",
                                                         .headers = {{"Set-Cookie", "a=1"}},
                                                         .gzip = true});
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());

    const auto reply = exchangeThrough(proxy, get(standin.server().baseAddress() + "page.js"));

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status(), 200);
    EXPECT_EQ(reply->body(), std::string(5000, 'v'));
    EXPECT_EQ(reply->field("Content-Length"), "5000");
    EXPECT_FALSE(reply->field("Content-Encoding")) << "decoded by the proxy, measured";
    EXPECT_EQ(reply->field("Set-Cookie"), "a=1");
    EXPECT_FALSE(reply->field(LoopbackProxy::kRefusalHeader));
}

// Each way a reply breaks the limits ends in the proxy's refusal, which
// says why, and no more than the limit's worth of it is taken.
TEST(LoopbackProxyTest, AReplyThatBreaksALimitIsRefusedAndSaysWhy) {
    RawReplyServer elsewhere(RawReplyServer::endlessChunkedBody(kHostileBytes));
    // Another host, not only another port of the same one.
    const std::string otherHost = elsewhere.otherHostBaseAddress();
    struct Case {
        const char* name;
        RawReplyServer::Reply reply;
        const char* reason;
    };
    Case cases[] = {
        {"an endless body", RawReplyServer::endlessChunkedBody(kHostileBytes), "larger than"},
        {"a gzip bomb", RawReplyServer::gzipEncoded(RawReplyServer::gzipOfZeros(kHostileBytes)),
         "larger than"},
        {"a Content-Length of 2 GiB", RawReplyServer::announcedLength(2ull << 30, kHostileBytes),
         "larger than"},
        {"silence", RawReplyServer::silence(), "within 2 seconds"},
        {"a redirect to another host", RawReplyServer::redirectTo(otherHost + "endless.js"), "another host"},
    };
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer hostile(std::move(c.reply));
        const auto reply = exchangeThrough(proxy, get(hostile.baseAddress() + "gampad/script.js"));

        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status(), 502);
        const auto reason = reply->field(LoopbackProxy::kRefusalHeader);
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        EXPECT_LT(hostile.bytesSent(), 16 * kLimit) << "the proxy stopped reading";
    }
    EXPECT_EQ(elsewhere.connectionCount(), 0u) << "the redirect was not followed";
}

// The document a frame navigates to may move to another host: the screen
// showing it decides where its pages may go.
TEST(LoopbackProxyTest, ANavigationIsHandedItsRedirectToAnotherHost) {
    RawReplyServer moved(RawReplyServer::redirectTo("http://localhost:9/landing.html"));
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());

    const auto reply = exchangeThrough(proxy, get(moved.baseAddress() + "link.html", "text/html,*/*;q=0.8"));

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status(), 302);
    EXPECT_EQ(reply->field("Location"), "http://localhost:9/landing.html");
}

// https passes through a tunnel the proxy cannot read: it counts what the
// server sends and cuts the tunnel past the limit, and says so.
TEST(LoopbackProxyTest, ATunnelPastItsLimitIsCutAndReported) {
    RawReplyServer endless([](RawReplyServer::Connection& connection) {
        const std::string piece(64 * 1024, 'x');
        for (std::size_t sent = 0; sent < kHostileBytes && connection.send(piece); sent += piece.size()) {
        }
    });
    std::vector<web::EngineLoadRefusal> cuts;
    std::mutex cutsLock;
    LoopbackProxy proxy(smallLimits(), [&](const web::EngineLoadRefusal& refusal) {
        std::scoped_lock lock(cutsLock);
        cuts.push_back(refusal);
    });
    ASSERT_TRUE(proxy.start());
    const std::string target = endless.baseAddress().substr(7, endless.baseAddress().size() - 8);

    const auto reply =
        exchangeThrough(proxy, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n");

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status(), 200);
    EXPECT_LE(reply->body().size(), kLimit + 64 * 1024);
    EXPECT_LT(endless.bytesSent(), 16 * kLimit);
    std::scoped_lock lock(cutsLock);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].url, "https://" + target + "/");
    EXPECT_NE(cuts[0].reason.find("more than"), std::string::npos) << cuts[0].reason;
}

} // namespace loopback_proxy_test
