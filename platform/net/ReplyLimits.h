#pragma once

#include <cstddef>

namespace net {

// The most a reply body may hold, by what it carries (see
// HttpRequest::setMaximumResponseBytes). Each leaves ample room over the
// largest reply the server really sends of its kind: some tens of kilobytes
// of JSON (a station's model data), a picture under a megabyte (a satellite
// frame for a tablet's screen), a map tile of a few tens of kilobytes.
struct ReplyLimits {
    // JSON, text and everything not marked otherwise.
    static constexpr std::size_t kData = 4u << 20;
    static constexpr std::size_t kImage = 16u << 20;
    static constexpr std::size_t kTile = 1u << 20;
};

} // namespace net
