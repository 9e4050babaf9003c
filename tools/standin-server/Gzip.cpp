/*
 * Packs a block of bytes into gzip format with a single zlib deflate call.
 */
#include "tools/standin-server/Gzip.h"

#include <zlib.h>

namespace standin {

namespace {
// zlib's window size plus 16 selects the gzip wrapper instead of zlib's own.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;
} // namespace

std::optional<std::string> Gzip::compress(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound gives the largest size the result can reach, so one call with Z_FINISH has room
    // to finish.
    std::string compressed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from that upper bound down to the bytes written.
    compressed.resize(stream.total_out);
    // Runs before the result is checked, so zlib's memory is released on failure too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return compressed;
}

} // namespace standin
