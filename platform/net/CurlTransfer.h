#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/RedirectPolicy.h"
#include "platform/net/ReplyLimits.h"

namespace net {

// One HTTP exchange over a libcurl easy handle, run synchronously on the
// calling thread. Knows nothing of caches, retries or callbacks: HttpRequest
// builds those on top. A caller that passes a reply on as it comes (the web
// engine's proxy) takes the body in pieces instead of whole.
class CurlTransfer {
public:
    struct Request {
        std::string url;
        std::string method = "GET";
        HttpHeaders headers;
        std::string body;
        double timeoutSeconds = 30;
        // The most the body may hold, as it arrives and once decoded; past it
        // the transfer stops with Code::ReplyTooLarge. A Content-Length above
        // it is refused before any of the body is read.
        std::size_t maximumBodyBytes = ReplyLimits::kData;
        RedirectPolicy redirects = RedirectPolicy::SameOrigin;
        // Polled while the transfer runs; true stops it with Code::Cancelled.
        std::function<bool()> isCancelled;
        // Set both to take the reply as it arrives rather than in
        // Reply::body: `onHead` gets the final response's status and fields
        // once they are in, then `onBody` each piece of the body, decoded
        // (libcurl undoes gzip and deflate piece by piece, so a bomb never
        // exists whole), within maximumBodyBytes. Either returning false
        // stops the transfer with Code::Cancelled. Redirects are then handed
        // over, never followed. Both run on the calling thread.
        std::function<bool(int status, const HttpHeaders& headers)> onHead;
        std::function<bool(std::string_view piece)> onBody;

        bool streams() const { return onHead && onBody; }
    };

    struct Reply {
        // Set when no reply arrived; the other fields are then empty.
        std::optional<HttpError> error;
        int statusCode = 0;
        // Of the last response when redirects were followed.
        HttpHeaders headers;
        // Decoded when the server sent it gzip- or deflate-encoded.
        std::string body;
        std::string finalUrl;
    };

    static Reply perform(const Request& request);

    // What perform() does with a 3xx reply of `from` that points at `to`:
    // follow it, deliver the 3xx reply itself (see RedirectPolicy), or fail
    // with Code::UnsupportedScheme for an address that is not http or https.
    enum class RedirectStep { Follow, Deliver, Unsupported };
    static RedirectStep redirectStep(const Request& request, std::string_view from, std::string_view to);

    // Transfers running now, on any thread; the host waits for none to be
    // left before it calls the application settled.
    static int transfersInFlight();

    // For the end of the process: running transfers stop as if cancelled and
    // later ones fail at once without touching the network, so that no
    // worker is inside libcurl or its TLS library while the exit handlers
    // tear them down. Waits up to `patienceSeconds` for the running ones to
    // end; false when some were still running then.
    static bool stopAllTransfers(double patienceSeconds);
    // Tests: transfers run again after stopAllTransfers().
    static void resumeTransfersForTests();
};

} // namespace net
