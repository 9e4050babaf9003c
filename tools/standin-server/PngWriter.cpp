/*
 * Builds a whole PNG in memory from raw pixels. rgb and rgba differ just in bytes per pixel and
 * colour type; both go through encodePng, which checks the size, lays out the rows, compresses
 * them and wraps the results in chunks. A failed check or compression comes back as an empty
 * optional, with no partial picture.
 */
#include "tools/standin-server/PngWriter.h"

#include <zlib.h>

#include <string_view>

namespace standin {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kFilterNone = 0;

// PNG stores integers with the highest byte first: 320 (0x140) is written as 00 00 01 40.
void appendBigEndian(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    // The length counts the data alone, without type or checksum, so the empty IEND chunk has
    // length 0 and takes 12 bytes.
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out.append(type);
    out.append(data);
    // The checksum covers the type and the data, which now end `out`.
    std::string_view typed = std::string_view(out).substr(out.size() - type.size() - data.size());
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::optional<std::string> deflated(const std::string& raw) {
    // compressBound gives the largest size the result can have. compress2 then overwrites `size`
    // with the real length, and the resize below cuts the unused tail.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    packed.resize(size);
    return packed;
}

std::optional<std::string> encodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                                     std::size_t channels, std::uint8_t colourType) {
    // The row loop copies by width and height without further checks, so the buffer must match
    // exactly: 2 by 2 RGB needs 12 bytes. Positive sides are checked first, before the casts to
    // unsigned.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        return std::nullopt;
    }
    std::string scanlines;
    std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    scanlines.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // Each PNG row starts with a byte naming its filter, so 2 by 2 RGB pixels become 2 * (1 +
        // 6) = 14 bytes.
        scanlines.push_back(static_cast<char>(kFilterNone));
        const auto* start = pixels.data() + static_cast<std::size_t>(row) * rowBytes;
        scanlines.append(reinterpret_cast<const char*>(start), rowBytes);
    }
    auto compressed = deflated(scanlines);
    if (!compressed) {
        return std::nullopt;
    }
    // IHDR must be exactly 13 bytes: two sizes of 4, the bit depth, the colour type and three zero
    // bytes.
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.push_back(static_cast<char>(kBitDepth));
    header.push_back(static_cast<char>(colourType));
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace

    std::string png(kSignature);
    // The format requires IHDR first and IEND last.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", *compressed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace

std::optional<std::string> PngWriter::rgb(int width, int height, const std::vector<std::uint8_t>& pixels) {
    return encodePng(width, height, pixels, 3, kColourTypeRgb);
}

std::optional<std::string> PngWriter::rgba(int width, int height, const std::vector<std::uint8_t>& pixels) {
    return encodePng(width, height, pixels, 4, kColourTypeRgba);
}

} // namespace standin
