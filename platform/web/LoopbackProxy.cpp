#include "platform/web/LoopbackProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/GzipDecoder.h"
#include "platform/net/UrlOrigin.h"
#include "platform/web/ByteBudget.h"
#include "platform/web/LoopbackPeerOwner.h"
#include "platform/web/PageStamp.h"
#include "platform/web/ProxyPages.h"
#include "platform/web/RefusalReport.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

// The engine sends small heads; anything longer is not one of its requests.
constexpr std::size_t kMaximumHeadBytes = 64 * 1024;
// What a page may send (a form, a script's post).
constexpr std::size_t kMaximumRequestBodyBytes = net::ReplyLimits::kData;
// An engine connection with no request for this long is closed; it opens
// another when it needs one.
constexpr int kKeepAliveMilliseconds = 60 * 1000;
// How often a waiting thread looks whether the proxy stops.
constexpr int kStopCheckMilliseconds = 250;
constexpr std::size_t kPieceBytes = 64 * 1024;
// A reply held is kept in blocks this large: the allocator maps each apart
// and gives it back whole once freed, rather than keeping megabytes of small
// pieces in the arenas of the threads that held them.
constexpr std::size_t kHeldBlockBytes = 1024 * 1024;
// Refusals of one kind in a stretch of this long make one console line:
// another user can connect, and a page's worker ask, as fast as they like.
constexpr auto kRefusalReportInterval = std::chrono::seconds(60);

// Fields of one hop, never handed on (RFC 9110, 7.6.1), and those the
// transfer sets itself.
bool isHopField(std::string_view name) {
    static constexpr std::string_view kHopFields[] = {
        "Connection",
        "Proxy-Connection",
        "Keep-Alive",
        "Proxy-Authorization",
        "Proxy-Authenticate",
        "TE",
        "Trailer",
        "Transfer-Encoding",
        "Upgrade",
        "Host",
        "Content-Length",
        "Expect",
    };
    return std::any_of(std::begin(kHopFields), std::end(kHopFields),
                       [name](std::string_view hop) { return net::HttpHeaders::namesEqual(name, hop); });
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The field of the engine's request for a service worker's script. A
// service worker sees the requests of its pages with their stamps on, and
// what it loads itself is no page's; the web process lets none register, and
// whatever asks for one's script past it (an update the network process makes
// by itself) is refused here.
constexpr std::string_view kServiceWorkerField = "Service-Worker";

// ---- sockets ----------------------------------------------------------------------------

enum class Wait { Ready, TimedOut, Stopped, Failed };

// Until `socket` is ready for `events`, `milliseconds` pass (-1: no limit) or
// the wake descriptor fires.
Wait waitFor(int socket, short events, int wake, int milliseconds) {
    for (;;) {
        pollfd watched[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(watched, 2, milliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return Wait::Failed;
        }
        if (watched[1].revents != 0) {
            return Wait::Stopped;
        }
        return ready == 0 ? Wait::TimedOut : Wait::Ready;
    }
}

bool sendAll(int socket, std::string_view bytes, int wake) {
    while (!bytes.empty()) {
        if (waitFor(socket, POLLOUT, wake, -1) != Wait::Ready) {
            return false;
        }
        const ssize_t written = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Whether the peer has closed its end, without reading what it sent.
bool hungUp(int socket) {
    pollfd watched{socket, POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Whether the peer closed (or broke) the connection before asking anything:
// there is nothing to serve, and so no one to look up.
bool leftWithoutAsking(int socket) {
    char byte = 0;
    const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Reads what is there into `into`; 0 when the peer has closed, -1 on an error.
ssize_t receiveSome(int socket, std::string& into) {
    char buffer[kPieceBytes];
    for (;;) {
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
        }
        if (count < 0 && errno == EAGAIN) {
            return 1;
        }
        return count;
    }
}

// ---- requests ---------------------------------------------------------------------------

struct RequestHead {
    std::string method;
    std::string target;
    net::HttpHeaders headers;
    std::optional<std::size_t> contentLength;
    bool chunked = false;
};

// The engine's network process asks a server itself, without the page's
// stamp, whether a page's request to it may go (a CORS preflight); the
// request then goes with the stamp.
bool isPreflight(const RequestHead& head) {
    return head.method == "OPTIONS" && head.headers.contains("Access-Control-Request-Method");
}

struct SoupHeadersDeleter {
    void operator()(SoupMessageHeaders* headers) const { soup_message_headers_unref(headers); }
};

std::optional<RequestHead> parseHead(std::string_view head) {
    std::unique_ptr<SoupMessageHeaders, SoupHeadersDeleter> headers(
        soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST));
    char* method = nullptr;
    char* target = nullptr;
    SoupHTTPVersion version = SOUP_HTTP_1_1;
    const guint status = soup_headers_parse_request(head.data(), static_cast<int>(head.size()), headers.get(),
                                                    &method, &target, &version);
    RequestHead parsed;
    if (method) {
        parsed.method = method;
        g_free(method);
    }
    if (target) {
        parsed.target = target;
        g_free(target);
    }
    if (status != SOUP_STATUS_OK) {
        return std::nullopt;
    }
    SoupMessageHeadersIter iterator;
    soup_message_headers_iter_init(&iterator, headers.get());
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iterator, &name, &value)) {
        parsed.headers.add(name, value ? value : "");
    }
    switch (soup_message_headers_get_encoding(headers.get())) {
    case SOUP_ENCODING_CONTENT_LENGTH:
        parsed.contentLength =
            static_cast<std::size_t>(soup_message_headers_get_content_length(headers.get()));
        break;
    case SOUP_ENCODING_CHUNKED:
        parsed.chunked = true;
        break;
    default:
        break;
    }
    return parsed;
}

// The length a reply's head gives its body, when the body comes as it is.
std::optional<std::size_t> declaredLength(const net::HttpHeaders& headers) {
    const auto length = headers.get("Content-Length");
    if (!length || headers.contains("Transfer-Encoding")) {
        return std::nullopt;
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
    if (error != std::errc() || end != length->data() + length->size() || length->empty()) {
        return std::nullopt;
    }
    return value;
}

std::string statusLine(int status) {
    const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
    return "HTTP/1.1 " + std::to_string(status) + " " + (phrase && *phrase ? phrase : "Unknown") + "\r\n";
}

std::string refusalReply(const std::string& reason) {
    return statusLine(502) + LoopbackProxy::kRefusalHeader + ": " + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(reason.size()) +
           "\r\n\r\n" + reason;
}

bool statusHasNoBody(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

std::optional<std::string> resolvedAgainst(const std::string& base, const std::string& reference) {
    GError* error = nullptr;
    char* resolved = g_uri_resolve_relative(base.c_str(), reference.c_str(), G_URI_FLAGS_NONE, &error);
    if (!resolved) {
        if (error) {
            g_error_free(error);
        }
        return std::nullopt;
    }
    std::string text = resolved;
    g_free(resolved);
    return text;
}

} // namespace

// ---- the proxy's state ------------------------------------------------------------------

// One plain http exchange on its way from the server to the engine.
struct Exchange {
    Exchange(int socket, const RequestHead& head, const EngineLoadLimits& limits,
             std::shared_ptr<ByteBudget> budget, ProxyPages::Exchange* ofPage, bool navigation)
        : socket(socket), head(head), limits(limits), budget(std::move(budget)), ofPage(ofPage),
          navigation(navigation), deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(limits.timeoutSeconds))) {}

    enum class Body {
        // No head yet.
        Awaited,
        // Goes to the engine as it comes, after the head with its length.
        Passed,
        // Held until it is whole: its length is not known before.
        Held,
        // None belongs to the reply (a HEAD request, a 204 or a 304).
        None,
    };

    int socket;
    const RequestHead& head;
    const EngineLoadLimits limits;
    std::shared_ptr<ByteBudget> budget;
    // Null for a CORS preflight, the one request of no page's served.
    ProxyPages::Exchange* const ofPage;
    const bool navigation;
    const Clock::time_point deadline;

    Body body = Body::Awaited;
    // Why the reply is refused, found before its head went on.
    std::string refusal;
    // The reply's head for the engine, without its length and blank line.
    std::string replyHead;
    std::optional<std::string> headRequestLength;
    std::size_t declared = 0;
    std::size_t passed = 0;
    // Only a reply held takes part in the budget.
    std::optional<ByteBudget::Share> share;
    // In blocks of kHeldBlockBytes, so that none is copied as the rest grows.
    std::vector<std::string> held;
    std::size_t heldBytes = 0;

    void hold(std::string_view piece) {
        heldBytes += piece.size();
        while (!piece.empty()) {
            if (held.empty() || held.back().size() == held.back().capacity()) {
                held.emplace_back().reserve(kHeldBlockBytes);
            }
            std::string& block = held.back();
            const std::size_t taken = std::min(piece.size(), block.capacity() - block.size());
            block.append(piece.substr(0, taken));
            piece.remove_prefix(taken);
        }
    }
    bool engineLeft = false;
    bool longerThanDeclared = false;
    bool outwaitedBudget = false;

    std::optional<std::uint64_t> page() const {
        return ofPage ? std::optional<std::uint64_t>(ofPage->page()) : std::nullopt;
    }
    // Its page stopped: the engine's connection is shut, nothing more is
    // said on it.
    bool isCut() const { return ofPage && ofPage->isCut(); }
    // Nobody wants the rest of the reply any more.
    bool isAbandoned() const { return isCut() || hungUp(socket); }
};

struct LoopbackProxy::State : std::enable_shared_from_this<LoopbackProxy::State> {
    RefusalHandler onCut;
    int listener = -1;
    int wake = -1;
    sockaddr_in local{};
    std::optional<LoopbackPeerOwner> peerOwner;
    std::thread acceptor;

    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable connectionsEnded;
    int connections = 0;
    EngineLoadLimits limitsSet;
    std::shared_ptr<ByteBudget> budgetSet;
    ProxyPages pages{PageStamp::withNewSecret()};

    RefusalReport otherUsersRefused{"web: the engine's proxy refused a connection of another user's",
                                    kRefusalReportInterval};
    RefusalReport unstampedRefused{"web: the engine's proxy refused a request of no page's",
                                   kRefusalReportInterval};

    EngineLoadLimits limits() const {
        std::scoped_lock lock(mutex);
        return limitsSet;
    }
    std::shared_ptr<ByteBudget> budget() const {
        std::scoped_lock lock(mutex);
        return budgetSet;
    }

    ~State() {
        if (listener >= 0) {
            ::close(listener);
        }
        if (wake >= 0) {
            ::close(wake);
        }
    }

    void acceptConnections();
    bool isOwnUsersPeer(const sockaddr_in& peer) const;
    void serve(int socket);
    // False when the connection is to close.
    bool serveOne(int socket, std::string& buffer);
    bool readHead(int socket, std::string& buffer, std::string& head, bool& tooLong);
    bool readBody(int socket, std::string& buffer, std::size_t length, std::string& body);
    bool forward(int socket, const RequestHead& head, std::string body);
    bool takeHead(Exchange& exchange, int status, const net::HttpHeaders& headers);
    bool takeBody(Exchange& exchange, std::string_view piece);
    bool finish(Exchange& exchange, const net::CurlTransfer::Reply& reply);
    std::string whyStopped(const Exchange& exchange, const net::CurlTransfer::Reply& reply) const;
    bool tunnel(int socket, const RequestHead& head, std::string early);
    int connectUpstream(const std::string& host, const std::string& port, double timeoutSeconds);
    void relay(int client, int server, const std::string& where, const EngineLoadLimits& limits);
    void refuse(const std::string& url, const std::string& reason) const;
    void cut(const std::string& url, const std::string& reason, std::optional<std::uint64_t> page) const;
};

void LoopbackProxy::State::acceptConnections() {
    for (;;) {
        if (waitFor(listener, POLLIN, wake, -1) != Wait::Ready) {
            return;
        }
        // Everything waiting is taken before the next wait, at the cost of a
        // lookup each: a flood of another user's connections holds up this
        // user's no longer than it takes to close them. A lookup costs more
        // than a connection made and closed at once, so those are closed
        // unasked: looking each up kept the kernel's queue of connections
        // waiting here full, and this user's waited behind thousands of
        // lookups or were turned away, to be tried again only seconds later.
        for (;;) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const int socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (socket < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                if (errno == EAGAIN) {
                    break;
                }
                return;
            }
            if (leftWithoutAsking(socket)) {
                ::close(socket);
                continue;
            }
            if (!isOwnUsersPeer(peer)) {
                ::close(socket);
                otherUsersRefused.note();
                continue;
            }
            {
                std::scoped_lock lock(mutex);
                ++connections;
            }
            const auto self = shared_from_this();
            const auto endConnection = [self, socket] {
                ::close(socket);
                std::scoped_lock lock(self->mutex);
                --self->connections;
                self->connectionsEnded.notify_all();
            };
            if (!fnd::DispatchQueue::startDetachedThread("web-proxy", [self, socket, endConnection] {
                    self->serve(socket);
                    endConnection();
                })) {
                endConnection();
            }
        }
    }
}

bool LoopbackProxy::State::isOwnUsersPeer(const sockaddr_in& peer) const {
    const auto uid = peerOwner->of(peer, local);
    return uid && *uid == ::geteuid();
}

void LoopbackProxy::State::serve(int socket) {
    std::string buffer;
    while (!stopping && serveOne(socket, buffer)) {
    }
}

bool LoopbackProxy::State::readHead(int socket, std::string& buffer, std::string& head, bool& tooLong) {
    for (;;) {
        if (const auto end = buffer.find("\r\n\r\n"); end != std::string::npos) {
            // The parser takes the head without its closing blank line.
            head = buffer.substr(0, end + 2);
            buffer.erase(0, end + 4);
            return true;
        }
        if (buffer.size() > kMaximumHeadBytes) {
            tooLong = true;
            return false;
        }
        if (waitFor(socket, POLLIN, wake, kKeepAliveMilliseconds) != Wait::Ready ||
            receiveSome(socket, buffer) <= 0) {
            return false;
        }
    }
}

bool LoopbackProxy::State::readBody(int socket, std::string& buffer, std::size_t length, std::string& body) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(limits().timeoutSeconds);
    while (buffer.size() < length) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 ||
            waitFor(socket, POLLIN, wake, static_cast<int>(left.count())) != Wait::Ready ||
            receiveSome(socket, buffer) <= 0) {
            return false;
        }
    }
    body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
}

bool LoopbackProxy::State::serveOne(int socket, std::string& buffer) {
    std::string headText;
    bool tooLong = false;
    if (!readHead(socket, buffer, headText, tooLong)) {
        if (tooLong) {
            sendAll(socket, statusLine(431) + "Content-Length: 0\r\nConnection: close\r\n\r\n", wake);
        }
        return false;
    }
    const auto head = parseHead(headText);
    if (!head) {
        sendAll(socket, statusLine(400) + "Content-Length: 0\r\nConnection: close\r\n\r\n", wake);
        return false;
    }
    if (head->method == "CONNECT") {
        tunnel(socket, *head, std::exchange(buffer, {}));
        return false;
    }
    if (head->chunked) {
        sendAll(socket, statusLine(411) + "Content-Length: 0\r\nConnection: close\r\n\r\n", wake);
        return false;
    }
    std::string body;
    if (head->contentLength) {
        if (*head->contentLength > kMaximumRequestBodyBytes) {
            sendAll(socket,
                    refusalReply("the page sends more than " + std::to_string(kMaximumRequestBodyBytes) +
                                 " bytes"),
                    wake);
            return false;
        }
        // A client that waits to be asked for its body is asked at once: the
        // request goes on only once the whole of it is here.
        if (net::HttpHeaders::namesEqual(head->headers.value("Expect"), "100-continue") &&
            !sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n", wake)) {
            return false;
        }
        if (!readBody(socket, buffer, *head->contentLength, body)) {
            return false;
        }
    }
    return forward(socket, *head, std::move(body));
}

void LoopbackProxy::State::refuse(const std::string& url, const std::string& reason) const {
    fnd::Log::warning("web: the engine's load of " + fnd::Log::redact(url) + " was stopped: " + reason);
}

bool LoopbackProxy::State::forward(int socket, const RequestHead& head, std::string body) {
    const auto origin = net::UrlOrigin::of(head.target);
    if (!origin || origin->scheme != "http") {
        // The engine sends only http through the proxy; https comes as a tunnel.
        sendAll(socket, statusLine(400) + "Content-Length: 0\r\nConnection: close\r\n\r\n", wake);
        return false;
    }
    if (head.headers.contains(kServiceWorkerField)) {
        // Refused, not failed for a limit: the page goes on without it.
        refuse(head.target, "a service worker's script is refused");
        return sendAll(socket, statusLine(403) + "Content-Length: 0\r\n\r\n", wake);
    }
    const auto page = pages.pageOf(head.headers.get(PageStamp::kField));
    if (!page && !isPreflight(head)) {
        // No page's limit would count it: a shared worker's load, say, which
        // a page can still start from a frame that may not run scripts.
        unstampedRefused.note(fnd::Log::redact(head.target));
        return sendAll(socket, statusLine(403) + "Content-Length: 0\r\n\r\n", wake);
    }
    const bool navigation = page && pages.takeNavigation(*page, head.target);
    std::optional<ProxyPages::Exchange> ofPage;
    if (page) {
        ofPage.emplace(pages, *page, socket, navigation);
        if (ofPage->isRefused()) {
            // A stopped page is answered nothing at all: its script sees its
            // request fail, as on a connection that broke.
            return false;
        }
    }
    Exchange exchange(socket, head, limits(), budget(), ofPage ? &*ofPage : nullptr, navigation);
    net::CurlTransfer::Request upstream;
    upstream.url = head.target;
    upstream.method = head.method;
    for (const auto& [name, value] : head.headers.fields()) {
        // The stamp stays on this machine.
        if (!isHopField(name) && !net::HttpHeaders::namesEqual(name, "Accept-Encoding") &&
            !net::HttpHeaders::namesEqual(name, PageStamp::kField)) {
            upstream.headers.add(name, value);
        }
    }
    // Only what the proxy can decode, and so measure.
    upstream.headers.add("Accept-Encoding", "gzip, deflate");
    upstream.body = std::move(body);
    upstream.timeoutSeconds = exchange.limits.timeoutSeconds;
    upstream.maximumBodyBytes = exchange.limits.maximumBodyBytes;
    upstream.redirects = net::RedirectPolicy::None;
    // An engine that gave up on the load, or a page that stopped, frees the
    // connection at once rather than when the server is done.
    upstream.isCancelled = [self = shared_from_this(), &exchange] {
        return self->stopping.load() || exchange.isAbandoned();
    };
    upstream.onHead = [this, &exchange](int status, const net::HttpHeaders& headers) {
        return takeHead(exchange, status, headers);
    };
    upstream.onBody = [this, &exchange](std::string_view piece) { return takeBody(exchange, piece); };
    return finish(exchange, net::CurlTransfer::perform(upstream));
}

bool LoopbackProxy::State::takeHead(Exchange& exchange, int status, const net::HttpHeaders& headers) {
    const auto encoding = headers.get("Content-Encoding");
    const bool encoded =
        encoding && !encoding->empty() && !net::HttpHeaders::namesEqual(*encoding, "identity");
    if (encoded && !net::GzipDecoder::handles(*encoding)) {
        exchange.refusal = "the reply is encoded as \"" + *encoding + "\", which cannot be measured";
        return false;
    }
    const std::string& asked = exchange.head.target;
    if (status >= 300 && status < 400) {
        if (const auto location = headers.get("Location")) {
            const auto target = resolvedAgainst(asked, *location);
            if (!target || !LoopbackProxy::mayRedirect(asked, *target, exchange.navigation)) {
                exchange.refusal = "a redirect to " + fnd::Log::redact(target.value_or(*location)) +
                                   ", another server than the one asked";
                return false;
            }
            if (exchange.navigation) {
                // The engine follows it as the same navigation.
                pages.expectNavigation(exchange.ofPage->page(), *target);
            }
        }
    }
    exchange.replyHead = statusLine(status);
    for (const auto& [name, value] : headers.fields()) {
        if (isHopField(name) || net::HttpHeaders::namesEqual(name, "Content-Encoding") ||
            net::HttpHeaders::namesEqual(name, LoopbackProxy::kRefusalHeader)) {
            continue;
        }
        exchange.replyHead += name + ": " + value + "\r\n";
    }
    if (exchange.head.method == "HEAD" || statusHasNoBody(status)) {
        exchange.body = Exchange::Body::None;
        if (exchange.head.method == "HEAD") {
            exchange.headRequestLength = headers.get("Content-Length");
        }
        return true;
    }
    const auto declared = encoded ? std::nullopt : declaredLength(headers);
    if (!declared) {
        exchange.body = Exchange::Body::Held;
        exchange.share.emplace(*exchange.budget);
        return true;
    }
    if (*declared > exchange.limits.maximumBodyBytes) {
        exchange.refusal =
            "the reply is larger than " + std::to_string(exchange.limits.maximumBodyBytes) + " bytes";
        return false;
    }
    exchange.body = Exchange::Body::Passed;
    exchange.declared = *declared;
    if (!sendAll(exchange.socket,
                 exchange.replyHead + "Content-Length: " + std::to_string(*declared) + "\r\n\r\n", wake)) {
        exchange.engineLeft = true;
        return false;
    }
    return true;
}

bool LoopbackProxy::State::takeBody(Exchange& exchange, std::string_view piece) {
    switch (exchange.body) {
    case Exchange::Body::Passed:
        // The engine reads what the head said and no more.
        if (piece.size() > exchange.declared - exchange.passed) {
            exchange.longerThanDeclared = true;
            return false;
        }
        exchange.passed += piece.size();
        if (!sendAll(exchange.socket, piece, wake)) {
            exchange.engineLeft = true;
            return false;
        }
        return true;
    case Exchange::Body::Held:
        // An engine that gave up on the load has hung up; nothing more is
        // fetched for it.
        if (hungUp(exchange.socket)) {
            exchange.engineLeft = true;
            return false;
        }
        if (!exchange.share->take(piece.size(), exchange.deadline,
                                  [this, &exchange] { return stopping.load() || exchange.isAbandoned(); })) {
            (exchange.isAbandoned() ? exchange.engineLeft : exchange.outwaitedBudget) = true;
            return false;
        }
        exchange.hold(piece);
        return true;
    case Exchange::Body::None:
    case Exchange::Body::Awaited:
        break;
    }
    return true;
}

std::string LoopbackProxy::State::whyStopped(const Exchange& exchange,
                                             const net::CurlTransfer::Reply& reply) const {
    if (!exchange.refusal.empty()) {
        return exchange.refusal;
    }
    const std::string tooSlow =
        "no whole reply came within " + secondsText(exchange.limits.timeoutSeconds) + " seconds";
    if (exchange.outwaitedBudget && !stopping) {
        return tooSlow;
    }
    if (exchange.longerThanDeclared) {
        return "the reply is longer than its head says";
    }
    if (!reply.error) {
        return {};
    }
    switch (reply.error->code) {
    case net::HttpError::Code::ReplyTooLarge:
        return "the reply is larger than " + std::to_string(exchange.limits.maximumBodyBytes) + " bytes";
    case net::HttpError::Code::TimedOut:
        return tooSlow;
    default:
        return {};
    }
}

bool LoopbackProxy::State::finish(Exchange& exchange, const net::CurlTransfer::Reply& reply) {
    const std::string& url = exchange.head.target;
    if (exchange.isCut()) {
        return false;
    }
    if (const std::string reason = whyStopped(exchange, reply); !reason.empty()) {
        if (exchange.ofPage) {
            // The first broken limit stops the whole page, at once: what it
            // asks for meanwhile is not fetched while its view hears why.
            exchange.ofPage->stopPage();
        }
        if (exchange.body == Exchange::Body::Passed) {
            // Its head has gone on: the engine sees the reply end short, and
            // the page loading it hears why from the handler.
            cut(url, reason, exchange.page());
            return false;
        }
        refuse(url, reason);
        return sendAll(exchange.socket, refusalReply(reason), wake);
    }
    if (reply.error || exchange.engineLeft) {
        // The engine hears of a broken server as of any connection that breaks.
        return false;
    }
    switch (exchange.body) {
    case Exchange::Body::Passed:
        return true;
    case Exchange::Body::None:
        if (exchange.headRequestLength) {
            exchange.replyHead += "Content-Length: " + *exchange.headRequestLength + "\r\n";
        }
        return sendAll(exchange.socket, exchange.replyHead + "\r\n", wake);
    case Exchange::Body::Held:
        if (!sendAll(exchange.socket,
                     exchange.replyHead + "Content-Length: " + std::to_string(exchange.heldBytes) +
                         "\r\n\r\n",
                     wake)) {
            return false;
        }
        return std::all_of(exchange.held.begin(), exchange.held.end(),
                           [&](const std::string& piece) { return sendAll(exchange.socket, piece, wake); });
    case Exchange::Body::Awaited:
        break;
    }
    return false;
}

void LoopbackProxy::State::cut(const std::string& url, const std::string& reason,
                               std::optional<std::uint64_t> page) const {
    refuse(url, reason);
    if (onCut) {
        onCut(EngineLoadRefusal{url, reason, page});
    }
}

// ---- tunnels ----------------------------------------------------------------------------

int LoopbackProxy::State::connectUpstream(const std::string& host, const std::string& port,
                                          double timeoutSeconds) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return -1;
    }
    int connected = -1;
    const int limit = static_cast<int>(timeoutSeconds * 1000);
    for (addrinfo* candidate = found; candidate && connected < 0; candidate = candidate->ai_next) {
        const int socket =
            ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                     candidate->ai_protocol);
        if (socket < 0) {
            continue;
        }
        int error = 0;
        socklen_t errorLength = sizeof error;
        if (::connect(socket, candidate->ai_addr, candidate->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && waitFor(socket, POLLOUT, wake, limit) == Wait::Ready &&
             ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0)) {
            connected = socket;
        } else {
            ::close(socket);
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

bool LoopbackProxy::State::tunnel(int socket, const RequestHead& head, std::string early) {
    // "host:port", the host of an IPv6 address in brackets.
    const auto colon = head.target.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == head.target.size()) {
        sendAll(socket, statusLine(400) + "Content-Length: 0\r\n\r\n", wake);
        return false;
    }
    std::string host = head.target.substr(0, colon);
    const std::string port = head.target.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const EngineLoadLimits limits = this->limits();
    const int server = connectUpstream(host, port, limits.timeoutSeconds);
    if (server < 0) {
        sendAll(socket, statusLine(502) + "Content-Length: 0\r\n\r\n", wake);
        return false;
    }
    const bool relayed = sendAll(socket, "HTTP/1.1 200 Connection established\r\n\r\n", wake) &&
                         (early.empty() || sendAll(server, early, wake));
    if (relayed) {
        relay(socket, server, "https://" + head.target + "/", limits);
    }
    ::close(server);
    return false;
}

void LoopbackProxy::State::relay(int client, int server, const std::string& where,
                                 const EngineLoadLimits& limits) {
    const auto opened = Clock::now();
    const auto lifetime = std::chrono::duration<double>(limits.tunnelLifetimeSeconds);
    const auto idle = std::chrono::duration<double>(limits.tunnelIdleSeconds);
    auto lastTraffic = opened;
    std::size_t fromServer = 0;
    std::string pending;
    for (;;) {
        const auto now = Clock::now();
        if (now - opened > lifetime) {
            cut(where,
                "the connection was open longer than " + secondsText(limits.tunnelLifetimeSeconds) + " seconds",
                std::nullopt);
            return;
        }
        if (now - lastTraffic > idle) {
            return;
        }
        pollfd watched[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(watched, 3, kStopCheckMilliseconds);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (ready <= 0) {
            continue;
        }
        if (watched[2].revents != 0) {
            return;
        }
        if (watched[0].revents != 0) {
            pending.clear();
            if (receiveSome(client, pending) <= 0 || !sendAll(server, pending, wake)) {
                return;
            }
            lastTraffic = Clock::now();
        }
        if (watched[1].revents != 0) {
            pending.clear();
            if (receiveSome(server, pending) <= 0) {
                return;
            }
            fromServer += pending.size();
            if (fromServer > limits.maximumTunnelBytes) {
                cut(where, "the server sent more than " + std::to_string(limits.maximumTunnelBytes) + " bytes",
                    std::nullopt);
                return;
            }
            if (!sendAll(client, pending, wake)) {
                return;
            }
            lastTraffic = Clock::now();
        }
    }
}

// ---- LoopbackProxy ----------------------------------------------------------------------

LoopbackProxy::LoopbackProxy(EngineLoadLimits limits, RefusalHandler onCut)
    : state_(std::make_shared<State>()) {
    state_->onCut = std::move(onCut);
    setLimits(limits);
}

void LoopbackProxy::setLimits(const EngineLoadLimits& limits) {
    std::scoped_lock lock(state_->mutex);
    state_->limitsSet = limits;
    // Exchanges under way keep the budget they started with.
    if (!state_->budgetSet || state_->budgetSet->capacity() != limits.maximumBytesHeld) {
        state_->budgetSet = std::make_shared<ByteBudget>(limits.maximumBytesHeld);
    }
}

EngineLoadLimits LoopbackProxy::limits() const {
    return state_->limits();
}

ProxyPages& LoopbackProxy::pages() {
    return state_->pages;
}

LoopbackProxy::~LoopbackProxy() {
    State& state = *state_;
    state.stopping = true;
    if (state.wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state.wake, &one, sizeof one);
    }
    if (state.acceptor.joinable()) {
        state.acceptor.join();
    }
    std::unique_lock lock(state.mutex);
    state.connectionsEnded.wait(lock, [&state] { return state.connections == 0; });
}

bool LoopbackProxy::waitUntilConnectionsEnd(double limitSeconds) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    return state.connectionsEnded.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                                           [&state] { return state.connections == 0; });
}

bool LoopbackProxy::start() {
    State& state = *state_;
    if (state.listener >= 0) {
        return true;
    }
    state.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (state.wake < 0 || listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fnd::Log::error(std::string("web: the engine's proxy cannot listen on loopback: ") +
                        std::strerror(errno));
        if (listener >= 0) {
            ::close(listener);
        }
        return false;
    }
    state.listener = listener;
    state.local = address;
    state.peerOwner.emplace(address);
    state.acceptor = std::thread([self = state_] { self->acceptConnections(); });
    return true;
}

std::string LoopbackProxy::address() const {
    if (state_->listener < 0) {
        return {};
    }
    return "http://127.0.0.1:" + std::to_string(ntohs(state_->local.sin_port));
}

bool LoopbackProxy::mayRedirect(std::string_view from, std::string_view to, bool navigation) {
    const auto source = net::UrlOrigin::of(from);
    const auto target = net::UrlOrigin::of(to);
    if (!source || !target || (target->scheme != "http" && target->scheme != "https")) {
        return false;
    }
    return navigation || *source == *target;
}

} // namespace web
