#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/ReplyLimits.h"

namespace web {

class ProxyPages;

// What the engine's loads may take: the limits of the application's own
// transfers (see net::ReplyLimits), for a page's every part.
struct EngineLoadLimits {
    // A reply's body, as sent and once decoded (a compressed reply is
    // decoded by the proxy, so that no bomb reaches the engine).
    std::size_t maximumBodyBytes = net::ReplyLimits::kImage;
    // What the proxy holds of replies at once, all exchanges together: a
    // reply whose length its head does not say (compressed, or sent in
    // chunks) is held until it is whole, so that the engine learns every
    // reply's length from its head; one exchange may go past this by one
    // reply, so that some exchange always finishes.
    std::size_t maximumBytesHeld = 32u << 20;
    // What one page may load in all, its every part together, from the
    // start of its load; the web view counts the lengths the replies
    // announce and the bytes that arrive.
    std::size_t maximumPageBytes = 48u << 20;
    // What one web view may load in any stretch of viewWindowSeconds, the
    // parts of all its pages together: a page that loads itself again and
    // again starts its page's count afresh each time, not this one.
    std::size_t maximumViewBytes = 128u << 20;
    double viewWindowSeconds = 300;
    // One plain http exchange, from the request to the reply's last byte.
    double timeoutSeconds = 30;
    // A tunnel for https, whose contents the proxy cannot read: the most its
    // server may send, how long it may stay silent before it is closed, and
    // how long it may stay open at all.
    std::size_t maximumTunnelBytes = net::ReplyLimits::kImage;
    double tunnelIdleSeconds = 30;
    double tunnelLifetimeSeconds = 120;
};

// A load the proxy stopped because it broke a limit.
struct EngineLoadRefusal {
    // The address asked for; for a tunnel, "https://host:port/".
    std::string url;
    // Why, in words for a log line or a page's notice.
    std::string reason;
    // The page that asked for it (see ProxyPages); none for a tunnel, which
    // the engine may use for any page's loads.
    std::optional<std::uint64_t> page;
};

// The proxy on loopback through which the engine's network process fetches
// every page and every part of one: the engine's own network stack has no
// limit of size or time and follows a redirect anywhere, so the proxy makes
// each plain http exchange itself, within EngineLoadLimits, with the
// application's transfer (net::CurlTransfer), and decodes what arrives
// compressed. A reply whose head says its length goes on to the engine as
// it comes; any other is held until it is whole and then handed on with its
// length. A reply that breaks a limit before its head has gone on becomes a
// refusal: a 502 with the field kRefusalHeader saying why. https passes
// through a tunnel that the proxy can only count and time. A tunnel, or a
// reply on its way, that breaks a limit is cut and reported to the handler.
//
// Each page's requests are told apart by their stamp (see ProxyPages): a page
// that breaks a limit, or that its web view stops, has its exchanges under
// way cut and is refused what it asks for next, until its view gives it its
// next page; no other page is touched. A service worker's script is refused
// to any page, and so is a plain http request that carries no page's stamp
// (a shared worker's, whose loads no page's limits would count), but for a
// CORS preflight, which the engine's network process makes itself for a
// page's request.
//
// Only connections of this user's processes are served; those of other users
// are closed at once, and said on the console at most once a minute. Each
// connection has a thread of its own; the handler runs on one of them.
class LoopbackProxy {
public:
    using RefusalHandler = std::function<void(const EngineLoadRefusal&)>;

    explicit LoopbackProxy(EngineLoadLimits limits = {}, RefusalHandler onCut = {});
    // Stops listening, ends the connections and waits for their threads.
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    // Starts listening on a free port of 127.0.0.1. False (with a console
    // line) when it cannot.
    bool start();
    // Waits until every connection of the engine's has ended (a connection
    // ends when the engine's process closes it), at most `limitSeconds`;
    // whether none is left.
    bool waitUntilConnectionsEnd(double limitSeconds);
    // "http://127.0.0.1:<port>"; empty before start().
    std::string address() const;
    // For the exchanges and tunnels that start from now on. Thread-safe.
    void setLimits(const EngineLoadLimits& limits);
    EngineLoadLimits limits() const;

    // The pages whose requests go through the proxy: the engine's side
    // opens, closes, stops and resumes them, and says which navigation each
    // is let make (ProxyPages::expectNavigation()): only that request, the
    // page's next for that address, is a navigation, and so a redirect it
    // is sent takes the engine there as well. What a page's script asks for
    // is never a navigation, whatever its fields say. Thread-safe.
    ProxyPages& pages();

    static constexpr const char* kRefusalHeader = "Velmora-Refused";

    // Whether the engine may be sent on from `from` to `to`: a page's own
    // navigation (a frame's document, whose screen decides where a page may
    // go) to any http or https address; any other load only within the
    // origin (scheme, host and port) it was asked of, so that a server cannot
    // hand a page's script or picture over to a server the page never named.
    static bool mayRedirect(std::string_view from, std::string_view to, bool navigation);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace web
