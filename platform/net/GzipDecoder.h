#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// Undoes the Content-Encoding of a reply body (gzip, or zlib "deflate").
class GzipDecoder {
public:
    // Whether replies with this Content-Encoding value are decoded here.
    static bool handles(std::string_view contentEncoding);
    // Nothing when the bytes are not a whole, valid stream.
    static std::optional<std::string> decode(std::string_view compressed);
};

} // namespace net
