#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

namespace net {

// One HTTP exchange over a libcurl easy handle, run synchronously on the
// calling thread. Knows nothing of caches, retries or callbacks: HttpRequest
// builds those on top.
class CurlTransfer {
public:
    struct Request {
        std::string url;
        std::string method = "GET";
        HttpHeaders headers;
        std::string body;
        double timeoutSeconds = 30;
        // Polled while the transfer runs; true stops it with Code::Cancelled.
        std::function<bool()> isCancelled;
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

    // Transfers running now, on any thread; the host waits for none to be
    // left before it calls the application settled.
    static int transfersInFlight();
};

} // namespace net
