#include "platform/net/GzipDecoder.h"

#include <array>
#include <climits>

#include <zlib.h>

#include "platform/net/HttpHeaders.h"

namespace net {

namespace {

// Adding 32 to the window bits lets zlib recognise gzip and zlib headers alike.
constexpr int kAutoDetectWindowBits = 15 + 32;

} // namespace

bool GzipDecoder::handles(std::string_view contentEncoding) {
    return HttpHeaders::namesEqual(contentEncoding, "gzip") ||
           HttpHeaders::namesEqual(contentEncoding, "x-gzip") ||
           HttpHeaders::namesEqual(contentEncoding, "deflate");
}

std::optional<std::string> GzipDecoder::decode(std::string_view compressed) {
    if (compressed.size() > UINT_MAX) {
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    std::string output;
    std::array<char, 64 * 1024> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        output.append(chunk.data(), chunk.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    // Z_BUF_ERROR here means the input ended before the stream did.
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return output;
}

} // namespace net
