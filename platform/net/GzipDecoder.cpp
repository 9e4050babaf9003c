/*
 * Inflates a complete body held in memory with zlib, one 64 KiB chunk at a time, and checks the
 * size limit before each chunk is added to the result.
 */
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

GzipDecoder::Result GzipDecoder::decode(std::string_view compressed, std::size_t maximumBytes) {
    Result result;
    // zlib counts input in a uInt, so a larger size would be cut short by the cast below.
    if (compressed.size() > UINT_MAX) {
        result.failure = Failure::Invalid;
        return result;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
        result.failure = Failure::Invalid;
        return result;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    std::array<char, 64 * 1024> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // The subtraction cannot wrap, since the bytes kept so far are within the limit. With a
        // limit of 100000, a first full chunk of 65536 leaves room for 34464, so a second full one
        // ends in TooLarge.
        if (produced > maximumBytes - result.bytes.size()) {
            inflateEnd(&stream);
            return Result{{}, Failure::TooLarge};
        }
        result.bytes.append(chunk.data(), produced);
    }
    inflateEnd(&stream);
    // Z_BUF_ERROR here means the input ended before the stream did.
    if (status != Z_STREAM_END) {
        return Result{{}, Failure::Invalid};
    }
    return result;
}

} // namespace net
