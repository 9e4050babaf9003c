#include "platform/web/LoopbackProxy.h"

#include <arpa/inet.h>
#include <grp.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/WaitScale.h"
#include "platform/foundation/MainLoop.h"
#include "platform/web/LoopbackPeerOwner.h"
#include "platform/web/PageStamp.h"
#include "platform/web/ProxyPages.h"
#include "support/LogCapture.h"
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

// A connection to the proxy as the engine's network process opens one.
class EngineConnection {
public:
    explicit EngineConnection(const LoopbackProxy& proxy)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(proxy.address().substr(17))));
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~EngineConnection() { ::close(socket_); }
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    bool send(const std::string& bytes) {
        return connected_ && ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(bytes.size());
    }
    // Takes what the proxy sends into `received` until `done` says it is
    // enough or the proxy closes the connection; false when the limit
    // passes first.
    bool receiveUntil(const std::function<bool(const Exchange&)>& done, double limitSeconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        char buffer[64 * 1024];
        while (!done(received)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watched{socket_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
            if (count <= 0) {
                break;
            }
            received.reply.append(buffer, static_cast<std::size_t>(count));
        }
        return true;
    }

    // Whether the proxy has closed the connection, looking without waiting.
    bool isClosedByProxy() const {
        pollfd watched{socket_, POLLIN, 0};
        char byte = 0;
        return ::poll(&watched, 1, 0) == 1 && ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    Exchange received;

private:
    int socket_;
    bool connected_ = false;
};

bool hasHead(const Exchange& exchange) {
    return exchange.reply.find("\r\n\r\n") != std::string::npos;
}

// A whole reply with its length is enough: the proxy keeps the connection
// for the next request.
bool isWhole(const Exchange& exchange) {
    const auto length = exchange.field("Content-Length");
    return hasHead(exchange) && length &&
           exchange.reply.size() >= exchange.reply.find("\r\n\r\n") + 4 + std::stoul(*length);
}

std::optional<Exchange> exchangeThrough(const LoopbackProxy& proxy, const std::string& head,
                                        double limitSeconds = 60) {
    EngineConnection connection(proxy);
    if (!connection.send(head) || !connection.receiveUntil(&isWhole, limitSeconds)) {
        return std::nullopt;
    }
    return connection.received;
}

std::string get(const std::string& url, const std::string& accept = "*/*") {
    const auto hostStart = url.find("//") + 2;
    const std::string host = url.substr(hostStart, url.find('/', hostStart) - hostStart);
    return "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: " + accept +
           "\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n";
}

// The request as the engine's web process sends it for the page `page`.
std::string getForPage(LoopbackProxy& proxy, std::uint64_t page, const std::string& url,
                       const std::string& accept = "*/*") {
    std::string request = get(url, accept);
    request.insert(request.size() - 2,
                   std::string(web::PageStamp::kField) + ": " + proxy.pages().stamp().of(page) + "\r\n");
    return request;
}

// The same for a page the engine has just made, where which page asks does
// not matter: the proxy serves no request of no page's.
std::string getForNewPage(LoopbackProxy& proxy, const std::string& url, const std::string& accept = "*/*") {
    static std::atomic<std::uint64_t> pagesMade{1000};
    const std::uint64_t page = ++pagesMade;
    proxy.pages().open(page);
    return getForPage(proxy, page, url, accept);
}

TEST(LoopbackProxyTest, APartOfAPageIsRedirectedOnlyWithinItsOrigin) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool navigation;
        bool allowed;
    };
    const Case cases[] = {
        {"a script, the same host", "http://ads.test/a.js", "http://ads.test/b.js", false, true},
        {"a script, the default port spelt out", "http://ads.test/a.js", "http://ADS.test:80/b.js", false,
         true},
        {"a script, up to https on its host", "http://ads.test/a.js", "https://ads.test/a.js", false, false},
        {"a script, another port of its host", "http://ads.test/a.js", "http://ads.test:8080/a.js", false,
         false},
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

    const auto reply =
        exchangeThrough(proxy, getForNewPage(proxy, standin.server().baseAddress() + "page.js"));

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status(), 200);
    EXPECT_EQ(reply->body(), std::string(5000, 'v'));
    EXPECT_EQ(reply->field("Content-Length"), "5000");
    EXPECT_FALSE(reply->field("Content-Encoding")) << "decoded by the proxy, measured";
    EXPECT_EQ(reply->field("Set-Cookie"), "a=1");
    EXPECT_FALSE(reply->field(LoopbackProxy::kRefusalHeader));
}

// A service worker's script never reaches its server, whichever page asks
// for it and however the field is spelt; the page is not stopped for it, and
// the same connection serves the page's next request.
TEST(LoopbackProxyTest, AServiceWorkersScriptIsRefusedWithoutStoppingThePage) {
    velmora::test::StandinServer standin;
    standin.server().setReply(
        "/sw.js", standin::Reply{.body = "self.onfetch = null;", .contentType = "text/javascript"});
    const std::string script = standin.server().baseAddress() + "sw.js";
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    constexpr std::uint64_t kPage = 7;
    proxy.pages().open(kPage);
    struct Case {
        const char* name;
        std::string request;
    };
    const auto withField = [](std::string request, const std::string& field) {
        return request.insert(request.size() - 2, field + "\r\n");
    };
    const Case cases[] = {
        {"no page's", withField(get(script), "Service-Worker: script")},
        {"a page's", withField(getForPage(proxy, kPage, script), "Service-Worker: script")},
        {"the field in small letters, another value", withField(get(script), "service-worker: update")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::LogCapture log;
        EngineConnection connection(proxy);
        ASSERT_TRUE(connection.send(c.request));
        ASSERT_TRUE(connection.receiveUntil(&isWhole));

        EXPECT_EQ(connection.received.status(), 403);
        EXPECT_FALSE(connection.received.field(LoopbackProxy::kRefusalHeader)) << "no limit was broken";
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("a service worker's script is refused") != std::string::npos;
        })) << "said on the console";
        EXPECT_FALSE(proxy.pages().isStopped(kPage));

        connection.received = {};
        ASSERT_TRUE(connection.send(getForPage(proxy, kPage, script)));
        ASSERT_TRUE(connection.receiveUntil(&isWhole));
        EXPECT_EQ(connection.received.status(), 200) << "the same address as a page's own part";
    }
    EXPECT_EQ(standin.server().requestCount("sw.js"), std::size(cases));
}

// A request that carries no page's stamp (a shared worker's, which no
// page's limits count) never reaches its server, whatever it is, and a
// worker asking on and on fills no console; only the engine's own CORS
// preflight for a page's request goes, without a stamp.
TEST(LoopbackProxyTest, ARequestOfNoPageIsRefusedButThePreflightOfAPagesRequest) {
    std::atomic<int> asked{0};
    RawReplyServer server([&asked](RawReplyServer::Connection& connection) {
        if (connection.readHead()) {
            ++asked;
            connection.send(
                "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 4\r\n\r\nfine");
        }
        connection.waitForHangUp();
    });
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    const std::string url = server.baseAddress() + "feed.json";
    const std::string host = url.substr(7, url.find('/', 7) - 7);
    const auto options = [&](const std::string& fields) {
        return "OPTIONS " + url + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://ads.test\r\n" + fields +
               "\r\n";
    };
    struct Case {
        const char* name;
        std::string request;
        bool served;
    };
    const auto stamped = [&](const std::string& stamp) {
        std::string request = get(url);
        return request.insert(request.size() - 2,
                              std::string(web::PageStamp::kField) + ": " + stamp + "\r\n");
    };
    const std::string otherPages = proxy.pages().stamp().of(98);
    const Case cases[] = {
        {"no stamp", get(url), false},
        {"another page's hash under a page's number", stamped("99" + otherPages.substr(otherPages.find('-'))),
         false},
        {"a stamp of another secret", stamped(web::PageStamp("another secret").of(99)), false},
        {"a post", "POST " + url + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2\r\n\r\nhi", false},
        {"an OPTIONS request of a script", options(""), false},
        {"a CORS preflight", options("Access-Control-Request-Method: PUT\r\n"), true},
    };
    velmora::test::LogCapture log;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int before = asked;
            const auto reply = exchangeThrough(proxy, c.request);

            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status(), c.served ? 200 : 403);
            EXPECT_EQ(asked - before, c.served ? 1 : 0);
            EXPECT_FALSE(reply->field(LoopbackProxy::kRefusalHeader)) << "no page broke a limit";
        }
    }
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("refused a request of no page's") != std::string::npos;
                            }),
              1)
        << "one line a minute at most";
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
        {"a redirect to another host", RawReplyServer::redirectTo(otherHost + "endless.js"),
         "another server"},
    };
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer hostile(std::move(c.reply));
        const auto reply =
            exchangeThrough(proxy, getForNewPage(proxy, hostile.baseAddress() + "gampad/script.js"));

        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status(), 502);
        const auto reason = reply->field(LoopbackProxy::kRefusalHeader);
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        EXPECT_LT(hostile.bytesSent(), 16 * kLimit) << "the proxy stopped reading";
    }
    EXPECT_EQ(elsewhere.connectionCount(), 0u) << "the redirect was not followed";
}

// The document a frame navigates to may move to another server: the screen
// showing it decides where its pages may go. Only the engine's word makes a
// load a navigation, never the fields of the request (a script may ask for
// html too), and it makes one request of one page the navigation: the same
// address asked again, or by another page, is not.
TEST(LoopbackProxyTest, OnlyTheNavigationThePageWasLetMakeIsHandedARedirectToAnotherServer) {
    RawReplyServer last(RawReplyServer::redirectTo("http://localhost:9/landing.html"));
    RawReplyServer first(RawReplyServer::redirectTo(last.otherHostBaseAddress() + "next.html"));
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    constexpr std::uint64_t kPage = 7;
    constexpr std::uint64_t kOtherPage = 8;
    proxy.pages().open(kPage);
    proxy.pages().open(kOtherPage);
    const std::string link = first.baseAddress() + "link.html";
    const auto isRefused = [&](const std::string& request) {
        const auto reply = exchangeThrough(proxy, request);
        return reply && reply->status() == 502 && reply->field(LoopbackProxy::kRefusalHeader);
    };

    EXPECT_TRUE(isRefused(getForNewPage(proxy, link, "text/html,*/*;q=0.8")))
        << "a request that only asks for html";
    proxy.pages().expectNavigation(kPage, link + "#top");
    EXPECT_TRUE(isRefused(getForPage(proxy, kOtherPage, link))) << "another page's request";
    const auto noPage = exchangeThrough(proxy, get(link));
    EXPECT_TRUE(noPage && noPage->status() == 403) << "no page's request is not served at all";

    const auto navigated = exchangeThrough(proxy, getForPage(proxy, kPage, link));
    ASSERT_TRUE(navigated);
    EXPECT_EQ(navigated->status(), 302);
    EXPECT_EQ(navigated->field("Location"), last.otherHostBaseAddress() + "next.html");
    // The engine follows it as the same navigation.
    const auto followed = exchangeThrough(proxy, getForPage(proxy, kPage, last.otherHostBaseAddress() + "next.html"));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status(), 302);
    EXPECT_EQ(followed->field("Location"), "http://localhost:9/landing.html");

    // The page's script, or a picture of it, asking for the address again
    // (each refusal stops the page until it is given its next page).
    EXPECT_TRUE(isRefused(getForPage(proxy, kPage, link))) << "the same address asked again";
    proxy.pages().resume(kPage);
    EXPECT_TRUE(isRefused(getForPage(proxy, kPage, last.otherHostBaseAddress() + "next.html")))
        << "the redirect's address asked again";
}

// A reply whose head says its length goes on to the engine as it comes: the
// proxy holds none of it whole.
TEST(LoopbackProxyTest, AReplyOfKnownLengthGoesOnAsItComes) {
    constexpr std::size_t kHalf = kLimit / 2;
    std::promise<void> headArrived;
    RawReplyServer server(
        [arrived = headArrived.get_future().share()](RawReplyServer::Connection& connection) {
            if (!connection.readHead() ||
                !connection.send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                 std::to_string(2 * kHalf) + "\r\n\r\n" + std::string(kHalf, 'a'))) {
                return;
            }
            // The rest only once the engine has had the head.
            if (arrived.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
                connection.send(std::string(kHalf, 'b'));
            }
            connection.waitForHangUp();
        });
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    EngineConnection engine(proxy);
    ASSERT_TRUE(engine.send(getForNewPage(proxy, server.baseAddress() + "picture.png")));

    const bool headFirst = engine.receiveUntil(&hasHead, 20);
    headArrived.set_value();
    ASSERT_TRUE(headFirst) << "the head came before the rest of the body";
    ASSERT_TRUE(engine.receiveUntil(&isWhole));

    ASSERT_EQ(engine.received.status(), 200)
        << engine.received.field(LoopbackProxy::kRefusalHeader).value_or("");
    EXPECT_EQ(engine.received.field("Content-Length"), std::to_string(2 * kHalf));
    EXPECT_TRUE(engine.received.body() == std::string(kHalf, 'a') + std::string(kHalf, 'b'));
}

// A reply whose length only its end tells is held until it is whole and
// then handed on with its length; replies held at once beyond what the
// proxy holds in all still finish, one after another.
TEST(LoopbackProxyTest, RepliesOfUnknownLengthAreHeldWithinTheProxysBudgetAndArriveWhole) {
    constexpr std::size_t kPieces = 14;
    constexpr std::size_t kPiece = 64 * 1024;
    RawReplyServer chunked([](RawReplyServer::Connection& connection) {
        if (!connection.readHead() ||
            !connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
            return;
        }
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", kPiece);
        for (std::size_t piece = 0; piece < kPieces; ++piece) {
            if (!connection.send(size + std::string(kPiece, static_cast<char>('a' + piece)) + "\r\n")) {
                return;
            }
        }
        connection.send("0\r\n\r\n");
        connection.waitForHangUp();
    });
    EngineLoadLimits limits = smallLimits();
    limits.maximumBytesHeld = 2 * kLimit;
    limits.timeoutSeconds = 30;
    LoopbackProxy proxy(limits);
    ASSERT_TRUE(proxy.start());

    std::vector<std::future<std::optional<Exchange>>> replies;
    for (int reply = 0; reply < 8; ++reply) {
        replies.push_back(std::async(std::launch::async, [&, reply] {
            return exchangeThrough(
                proxy, getForNewPage(proxy, chunked.baseAddress() + "part" + std::to_string(reply)));
        }));
    }
    for (auto& reply : replies) {
        const auto whole = reply.get();
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status(), 200);
        EXPECT_EQ(whole->field("Content-Length"), std::to_string(kPieces * kPiece));
        EXPECT_EQ(whole->body().size(), kPieces * kPiece);
        EXPECT_FALSE(whole->field("Transfer-Encoding"));
    }
}

// Until `done` holds; false after the limit, which only catches a hang.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A server whose "/small" replies are whole and whose other replies say they
// bring a megabyte, send a piece of it and stay under way until the proxy
// hangs up. Notes the heads it is sent and the hang-ups of those under way.
struct LingeringServer {
    struct Seen {
        std::mutex lock;
        std::vector<std::string> heads;
        std::atomic<int> hangUps{0};
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    RawReplyServer server{[seen = seen](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        {
            std::scoped_lock lock(seen->lock);
            seen->heads.push_back(connection.head());
        }
        if (connection.head().find(" /small") != std::string::npos) {
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsmall");
        } else if (connection.send("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" +
                                   std::string(1024, 'a'))) {
            connection.waitForHangUp();
            ++seen->hangUps;
            return;
        }
        connection.waitForHangUp();
    }};

    std::string url(const std::string& path) const { return server.baseAddress() + path; }
    std::vector<std::string> heads() const {
        std::scoped_lock lock(seen->lock);
        return seen->heads;
    }
};

bool isClosedWithoutReply(const std::optional<Exchange>& exchange) {
    return exchange && exchange->reply.empty();
}

// A page that stops has what it is loading cut at once, and is answered
// nothing of what it asks for next until it is given its next page (a page
// that has gone, never again), while another page's exchanges go on; the
// stamp that tells pages apart never reaches a server. The stopping page is
// known only by its stamp, as a page the engine has just moved to another
// web process is until its view hears of it.
TEST(LoopbackProxyTest, AStoppedPageIsCutAndRefusedWhileOtherPagesGoOn) {
    LingeringServer lingering;
    EngineLoadLimits limits = smallLimits();
    limits.timeoutSeconds = 600;
    LoopbackProxy proxy(limits);
    ASSERT_TRUE(proxy.start());
    proxy.pages().open(2);
    EngineConnection stopping(proxy);
    EngineConnection going(proxy);
    ASSERT_TRUE(stopping.send(getForPage(proxy, 1, lingering.url("part.png"))));
    ASSERT_TRUE(going.send(getForPage(proxy, 2, lingering.url("part.png"))));
    ASSERT_TRUE(stopping.receiveUntil(&hasHead));
    ASSERT_TRUE(going.receiveUntil(&hasHead));

    proxy.pages().stop(1);

    ASSERT_TRUE(stopping.receiveUntil([](const Exchange&) { return false; })) << "the proxy hung up";
    EXPECT_FALSE(isWhole(stopping.received));
    ASSERT_TRUE(waitUntil([&] { return lingering.seen->hangUps == 1; })) << "the server was let go";
    EXPECT_TRUE(isClosedWithoutReply(exchangeThrough(proxy, getForPage(proxy, 1, lingering.url("small")))));
    const auto otherPage = exchangeThrough(proxy, getForPage(proxy, 2, lingering.url("small")));
    ASSERT_TRUE(otherPage);
    EXPECT_EQ(otherPage->body(), "small");
    EXPECT_EQ(lingering.seen->hangUps, 1) << "the other page's part is still under way";

    proxy.pages().resume(1);
    const auto resumed = exchangeThrough(proxy, getForPage(proxy, 1, lingering.url("small")));
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->body(), "small");

    // A page whose view has gone is stopped for good, however its script
    // goes on.
    proxy.pages().close(2);
    ASSERT_TRUE(going.receiveUntil([](const Exchange&) { return false; })) << "the proxy hung up";
    EXPECT_TRUE(isClosedWithoutReply(exchangeThrough(proxy, getForPage(proxy, 2, lingering.url("small")))));
    proxy.pages().resume(2);
    EXPECT_TRUE(isClosedWithoutReply(exchangeThrough(proxy, getForPage(proxy, 2, lingering.url("small")))));
    const auto heads = lingering.heads();
    EXPECT_EQ(
        std::count_if(heads.begin(), heads.end(),
                      [](const std::string& head) { return head.find(" /small") != std::string::npos; }),
        2)
        << "the stopped and the closed page's requests never left";
    for (const auto& head : heads) {
        EXPECT_EQ(head.find(web::PageStamp::kField), std::string::npos) << head;
    }
}

// A part that breaks a limit stops its page at once, before its web view
// hears of it, and only its page: the cut is reported for that page, and
// another page loading from the same server goes on.
TEST(LoopbackProxyTest, APartThatBreaksALimitStopsItsOwnPageOnly) {
    struct Case {
        const char* name;
        const char* path;
        bool reported;
    };
    const Case cases[] = {
        {"a reply that stops coming", "stalls.png", true},
        {"a reply larger than the limit", "large.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LingeringServer lingering;
        RawReplyServer large(RawReplyServer::announcedLength(2 * kLimit, kHostileBytes));
        std::vector<web::EngineLoadRefusal> cuts;
        std::mutex cutsLock;
        EngineLoadLimits patient = smallLimits();
        patient.timeoutSeconds = 600;
        LoopbackProxy proxy(patient, [&](const web::EngineLoadRefusal& refusal) {
            std::scoped_lock lock(cutsLock);
            cuts.push_back(refusal);
        });
        ASSERT_TRUE(proxy.start());
        proxy.pages().open(1);
        proxy.pages().open(2);
        EngineConnection other(proxy);
        ASSERT_TRUE(other.send(getForPage(proxy, 2, lingering.url("part.png"))));
        ASSERT_TRUE(other.receiveUntil(&hasHead));

        // Only the exchanges that start from now on have the short limit.
        proxy.setLimits(smallLimits());
        EngineConnection breaking(proxy);
        const std::string url = c.reported ? lingering.url(c.path) : large.baseAddress() + c.path;
        ASSERT_TRUE(breaking.send(getForPage(proxy, 1, url)));
        ASSERT_TRUE(breaking.receiveUntil(&isWhole));

        EXPECT_TRUE(proxy.pages().isStopped(1));
        EXPECT_FALSE(proxy.pages().isStopped(2));
        EXPECT_FALSE(other.isClosedByProxy()) << "the other page's part is still under way";
        std::scoped_lock lock(cutsLock);
        if (c.reported) {
            ASSERT_EQ(cuts.size(), 1u);
            EXPECT_EQ(cuts[0].url, url);
            EXPECT_EQ(cuts[0].page, std::optional<std::uint64_t>(1));
        } else {
            EXPECT_TRUE(cuts.empty()) << "the refusal itself tells the engine why";
            EXPECT_EQ(breaking.received.status(), 502);
        }
    }
}

// An exchange the engine gives up on (its page went, or it stopped the
// load) lets the server go at once, not when the server is done: the
// engine has a handful of connections for all of its pages.
TEST(LoopbackProxyTest, AnExchangeTheEngineGivesUpOnLetsTheServerGoAtOnce) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"a server that says nothing", ""},
        {"a reply held until it is whole", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n"},
    };
    EngineLoadLimits limits = smallLimits();
    limits.timeoutSeconds = 600;
    LoopbackProxy proxy(limits);
    ASSERT_TRUE(proxy.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> asked{0};
        std::atomic<int> hangUps{0};
        RawReplyServer server([&](RawReplyServer::Connection& connection) {
            if (connection.readHead() && connection.send(c.reply)) {
                ++asked;
                connection.waitForHangUp();
                ++hangUps;
            }
        });
        {
            EngineConnection engine(proxy);
            ASSERT_TRUE(engine.send(getForNewPage(proxy, server.baseAddress() + "part")));
            ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
        }

        EXPECT_TRUE(waitUntil([&] { return hangUps == 1; })) << "the proxy still waits for the server";
    }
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

// The far end of this many loopback connections another user holds open: a
// busy machine's table of sockets, which the proxy must not read for each
// connection.
constexpr int kOtherUsersConnections = 4000;
constexpr int kFlooders = 4;
constexpr int kConnectionsPerFlooder = 2000;
constexpr uid_t kNobody = 65534;

// In a child of a process with threads only system calls are safe: the
// child's work below makes nothing but those.
bool becomeAnotherUser() {
    const rlimit sockets{3 * kOtherUsersConnections, 3 * kOtherUsersConnections};
    return ::setrlimit(RLIMIT_NOFILE, &sockets) == 0 && ::setgroups(0, nullptr) == 0 &&
           ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

int connectTo(const sockaddr_in& address) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Opens connections to a listener of its own and keeps both ends.
bool holdManySockets() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    for (int held = 0; held < kOtherUsersConnections; ++held) {
        if (connectTo(address) < 0 || ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) < 0) {
            return false;
        }
    }
    return true;
}

// Asks the proxy for `request`; true when nothing at all comes back.
bool askedInVain(const sockaddr_in& proxy, const std::string& request) {
    const int socket = connectTo(proxy);
    if (socket < 0 || ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        return false;
    }
    pollfd watched{socket, POLLIN, 0};
    char byte = 0;
    const bool nothing =
        ::poll(&watched, 1, static_cast<int>(fnd::MainLoop::kHangLimitSeconds * 1000)) == 1 &&
        ::recv(socket, &byte, 1, 0) <= 0;
    ::close(socket);
    return nothing;
}

void flood(const sockaddr_in& proxy) {
    for (int connection = 0; connection < kConnectionsPerFlooder; ++connection) {
        const int socket = connectTo(proxy);
        if (socket >= 0) {
            ::close(socket);
        }
    }
}

// Exit status 0 when the other user held their sockets, was served nothing
// and flooded the proxy.
[[noreturn]] void floodAsAnotherUser(const sockaddr_in& proxy, const std::string& request) {
    if (!becomeAnotherUser() || !holdManySockets()) {
        ::_exit(2);
    }
    if (!askedInVain(proxy, request)) {
        ::_exit(3);
    }
    pid_t flooders[kFlooders];
    for (pid_t& flooder : flooders) {
        flooder = ::fork();
        if (flooder == 0) {
            flood(proxy);
            ::_exit(0);
        }
    }
    for (pid_t flooder : flooders) {
        ::waitpid(flooder, nullptr, 0);
    }
    ::_exit(0);
}

std::size_t refusalLines(const velmora::test::LogCapture& log) {
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("refused a connection of another user's") != std::string::npos;
    }));
}

// Whether the kernel lists TCP sockets from its socket index at all (a dump
// of the listening ones), asked without LoopbackPeerOwner: where it does, an
// owner lookup that finds no index there has misread the kernel's answer.
bool kernelListsTcpSockets() {
    const int netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0) {
        return false;
    }
    const timeval hangLimit{static_cast<time_t>(fnd::MainLoop::kHangLimitSeconds), 0};
    ::setsockopt(netlink, SOL_SOCKET, SO_RCVTIMEO, &hangLimit, sizeof hangLimit);
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    question.request.sdiag_family = AF_INET;
    question.request.sdiag_protocol = IPPROTO_TCP;
    question.request.idiag_states = 1u << TCP_LISTEN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool listed = false;
    if (::sendto(netlink, &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) == static_cast<ssize_t>(sizeof question)) {
        alignas(nlmsghdr) char answer[8192];
        const ssize_t length = ::recv(netlink, answer, sizeof answer, 0);
        const auto* first = reinterpret_cast<const nlmsghdr*>(answer);
        listed = length > 0 && NLMSG_OK(first, length) && first->nlmsg_type == SOCK_DIAG_BY_FAMILY;
    }
    ::close(netlink);
    return listed;
}

// Another user may connect to the proxy but is never served; a flood of
// their connections, with thousands of their sockets open, neither holds up
// this user's requests nor fills the console.
TEST(LoopbackProxyTest, AnotherUsersConnectionsAreRefusedWithoutHoldingUpOrFloodingAnything) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser to act as another user";
    }
    RawReplyServer small(RawReplyServer::announcedLength(16, 16));
    LoopbackProxy proxy(smallLimits());
    ASSERT_TRUE(proxy.start());
    sockaddr_in proxyAddress{};
    proxyAddress.sin_family = AF_INET;
    proxyAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    proxyAddress.sin_port = htons(static_cast<std::uint16_t>(std::stoi(proxy.address().substr(17))));
    if (!web::LoopbackPeerOwner(proxyAddress).isIndexed()) {
        if (!kernelListsTcpSockets()) {
            GTEST_SKIP() << "the kernel keeps no index of TCP sockets here (NETLINK_SOCK_DIAG with tcp_diag)";
        }
        FAIL() << "the kernel lists TCP sockets here, but the proxy's owner lookup did not read its answer "
                  "about the proxy's own listening socket";
    }
    velmora::test::LogCapture log;
    const std::string request = getForNewPage(proxy, small.baseAddress() + "small.js");

    const pid_t otherUser = ::fork();
    ASSERT_GE(otherUser, 0);
    if (otherUser == 0) {
        floodAsAnotherUser(proxyAddress, request);
    }
    // Once the other user has been refused, this user's requests go on
    // while the flood does.
    while (refusalLines(log) == 0 && ::waitpid(otherUser, nullptr, WNOHANG) == 0) {
        std::this_thread::yield();
    }
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int asked = 0; asked < 20; ++asked) {
        const auto start = std::chrono::steady_clock::now();
        const auto reply = exchangeThrough(proxy, request, fnd::MainLoop::kHangLimitSeconds);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status(), 200);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(otherUser, &status, 0), otherUser);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's run: " << status;
    // A request waits behind the flood's connections queued ahead of it,
    // each closed at once; waiting behind a lookup of each took ten seconds
    // and more. Every step is slower on a crowded machine.
    const std::chrono::duration<double> limit(3 * host::WaitScale::slowdownForThisRun());
    EXPECT_LT(slowest, limit) << "this user's slowest request";
    EXPECT_GE(refusalLines(log), 1u);
    EXPECT_LE(refusalLines(log), 2u) << "a line a minute at most, for thousands of connections";
}

} // namespace loopback_proxy_test
