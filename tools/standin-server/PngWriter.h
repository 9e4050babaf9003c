#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// The smallest PNG encoder that serves the stand-in's images: 8-bit RGB or
// RGBA, no interlacing, zlib from the system.
class PngWriter {
public:
    // `pixels` holds rows top to bottom, three bytes (red, green, blue) per
    // pixel. None when the sizes do not match or compression fails.
    static std::optional<std::string> rgb(int width, int height, const std::vector<std::uint8_t>& pixels);
    // As rgb(), four bytes per pixel: red, green, blue and straight (not
    // premultiplied) alpha.
    static std::optional<std::string> rgba(int width, int height, const std::vector<std::uint8_t>& pixels);
};

} // namespace standin
