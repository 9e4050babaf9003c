#pragma once

#include <optional>
#include <string>

#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

namespace net {

// What a synchronous HttpClient::get brings back.
struct HttpResult {
    // Set when no reply arrived; an HTTP error status is a reply.
    std::optional<HttpError> error;
    int statusCode = 0;
    HttpHeaders headers;
    std::string body;
    std::string finalUrl;
    bool fromCache = false;

    bool receivedReply() const { return !error.has_value(); }
};

} // namespace net
