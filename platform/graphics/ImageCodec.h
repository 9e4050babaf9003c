#pragma once

#include <cstddef>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Turns image file bytes into ARGB32 cairo surfaces and back into PNG.
class ImageCodec {
public:
    enum class Format { Unknown, PNG, JPEG, GIF };

    // From the file's first bytes; the name or a server's content type is not trusted.
    static Format sniff(std::string_view bytes);

    // A new surface (the caller owns one reference), or null with a console
    // report when the bytes are not a whole image of a known format.
    static cairo_surface_t* decode(std::string_view bytes);

    // Empty when the surface cannot be written.
    static std::string encodePng(cairo_surface_t* surface);

    // Larger images are refused: a corrupt header must not make us allocate
    // gigabytes. Nothing this application shows comes near these sizes.
    static constexpr long kMaximumPixels = 64L * 1024 * 1024;
    static constexpr int kMaximumSide = 8192;
    // So are images that declare more pixels than their bytes could hold
    // even at the format's best compression: such a header is corrupt, and
    // decoding it would fill megabytes with nothing.
    static bool plausibleSize(Format format, long width, long height, std::size_t byteCount);
};

} // namespace gfx
