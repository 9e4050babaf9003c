#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpHeaders.h"

namespace net {

// A reply kept by a download cache or the URL cache, with the times that
// decide whether it may answer without asking the server.
struct CachedResponse {
    std::string url;
    int statusCode = 200;
    HttpHeaders headers;
    std::string body;
    // fnd::Clock::now() when the reply was stored or last confirmed by a 304.
    double storedAt = 0;
    double lifetimeSeconds = 0;

    std::string etag() const { return headers.value("ETag"); }
    std::string lastModified() const { return headers.value("Last-Modified"); }
    double expiresAt() const { return storedAt + lifetimeSeconds; }
    bool isFresh(double now) const { return now < expiresAt(); }

    // One self-describing blob: a line of JSON metadata, then the body bytes
    // untouched, so that binary bodies (tiles, images) need no re-encoding.
    std::string encode() const;
    // Nothing when the bytes are not a whole entry (truncated, foreign, corrupt).
    static std::optional<CachedResponse> decode(std::string_view bytes);

    // What the entry costs a capacity-limited cache.
    std::size_t byteSize() const;
};

} // namespace net
