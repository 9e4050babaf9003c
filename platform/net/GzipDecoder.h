#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Undoes the Content-Encoding of a reply body (gzip, or zlib "deflate").
class GzipDecoder {
public:
    enum class Failure {
        // Not a whole, valid stream.
        Invalid,
        // The decoded bytes would pass the limit; decoding stopped there.
        TooLarge,
    };

    struct Result {
        std::string bytes;
        std::optional<Failure> failure;
    };

    // Whether replies with this Content-Encoding value are decoded here.
    static bool handles(std::string_view contentEncoding);
    // A few kilobytes of gzip can stand for gigabytes, so the output is
    // bounded by `maximumBytes` while it is produced, not afterwards.
    static Result decode(std::string_view compressed, std::size_t maximumBytes);
};

} // namespace net
