/*
 * Decodes PNG, JPEG and GIF bytes into premultiplied ARGB32 cairo surfaces and encodes such
 * surfaces as PNG. The leading bytes choose the decoder; each decoder reads the header, checks the
 * declared size against fixed limits and against the byte count, and only then allocates the
 * surface and fills it. A failure on the way releases what was made, logs a warning and gives
 * null, so a caller never gets half a picture. The three libraries fail differently: libpng and
 * giflib return a status, while libjpeg leaves through longjmp, which shapes the JPEG code.
 */
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/foundation/Log.h"

namespace gfx {

namespace {

// Cairo's ARGB32 pixel is a native 32-bit word with alpha in the top byte, so its bytes in memory
// run B, G, R, A on a little-endian machine and A, R, G, B on a big-endian one. The decoders ask
// their libraries for the matching byte order.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

void report(const char* format, std::string_view detail) {
    fnd::Log::warning(std::string("image: ") + format + ": " + std::string(detail));
}

// The sides are tested before the product, so the multiplication works on bounded numbers. A
// square of 8192 x 8192 is 67108864 pixels, exactly the area limit, and still passes.
bool acceptableDimensions(long width, long height) {
    return width > 0 && height > 0 && width <= ImageCodec::kMaximumSide &&
           height <= ImageCodec::kMaximumSide && width * height <= ImageCodec::kMaximumPixels;
}

bool acceptableImage(ImageCodec::Format format, long width, long height, std::size_t byteCount) {
    return acceptableDimensions(width, height) && ImageCodec::plausibleSize(format, width, height, byteCount);
}

// Cairo reports failure through an error surface, not a null pointer, and that surface must be
// destroyed too. A new surface starts out fully transparent, which the GIF decoder relies on for
// pixels it leaves alone. The flush comes before direct writes to the pixels; whoever writes them
// must call cairo_surface_mark_dirty() afterwards.
cairo_surface_t* newSurface(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

uint32_t premultipliedPixel(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    // Adding 127 rounds to the nearest value: component 200 at alpha 128 gives (25600 + 127) / 255
    // = 100. At alpha 255 the component is unchanged, at alpha 0 it becomes 0, so no component
    // exceeds its alpha, as cairo requires.
    auto multiply = [alpha](unsigned component) { return (component * alpha + 127) / 255; };
    return (alpha << 24) | (multiply(red) << 16) | (multiply(green) << 8) | multiply(blue);
}

// ---- PNG ------------------------------------------------------------------

cairo_surface_t* decodePng(std::string_view bytes) {
    png_image image;
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call. Each early return below frees the reader's state; a successful png_image_finish_read()
    // does that by itself.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        report("unreadable PNG", image.message);
        png_image_free(&image);
        return nullptr;
    }
    if (!acceptableImage(ImageCodec::Format::PNG, image.width, image.height, bytes.size())) {
        report("PNG too large", std::to_string(image.width) + "x" + std::to_string(image.height));
        png_image_free(&image);
        return nullptr;
    }
    // Straight alpha: asking libpng for premultiplied output would also
    // make it linearise the colours.
    image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    cairo_surface_t* surface = newSurface(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride is counted in components, which are single bytes in this 8-bit format, so cairo's
    // byte stride fits as it is.
    if (!png_image_finish_read(&image, nullptr, pixels, stride, nullptr)) {
        report("corrupt PNG", image.message);
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Premultiplies in place. Each word reads as 0xAARRGGBB on either byte order, because the
    // format was chosen to match.
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            const uint32_t p = row[x];
            row[x] = premultipliedPixel((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// ---- JPEG -----------------------------------------------------------------

struct JpegErrors {
    // Must stay the first member: libjpeg only knows a pointer to the manager, and jpegFail()
    // casts it back to the whole structure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect its error handler to return. The text is formatted before the jump,
// while the library's state still describes the error, and decodeJpeg() reports it after landing.
[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg warns about corrupt data and carries on (a truncated file is
// padded with an end marker, a broken scan filled with grey), which gives a
// picture that is partly made up; we would rather have no image at all. Only
// the warnings about the file's metadata leave the pixels sound.
void jpegMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    // Negative levels are warnings; the others are trace messages and are dropped.
    if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM) {
        jpegFail(info);
    }
}

// Multiplies each colour by black, both taken as amounts of light, so 255 means no ink. Inverted
// data is already in that form; otherwise it is flipped first. Without inversion, four zero bytes
// become 255 each and give white, while k = 255 becomes 0 and gives black whatever the other three
// are.
void cmykRowToArgb(const unsigned char* cmyk, uint32_t* argb, int width, bool inverted) {
    for (int x = 0; x < width; ++x) {
        unsigned c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        argb[x] = premultipliedPixel(c * k / 255, m * k / 255, y * k / 255, 255);
    }
}

// No object with a destructor may live in this frame after setjmp: a
// longjmp out of libjpeg would skip it.
cairo_surface_t* decodeJpeg(std::string_view bytes) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegMessage;
    // Both pointers change after setjmp and are read after a longjmp. Without volatile their
    // values would be indeterminate there and the cleanup could free the wrong thing or nothing.
    cairo_surface_t* volatile surface = nullptr;
    unsigned char* volatile cmykRow = nullptr;

    // Every failure below lands here, whether raised by libjpeg or by this function's own longjmp
    // calls, so this is the one place that cleans up. Both pointers may still be null at that
    // point.
    if (setjmp(errors.jump)) {
        report("corrupt JPEG", errors.message);
        jpeg_destroy_decompress(&info);
        std::free(cmykRow);
        if (surface) {
            cairo_surface_destroy(surface);
        }
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The size check must come after the header is read and before decompression starts, which is
    // when libjpeg allocates its working buffers. The message is written with snprintf because a
    // std::string would need a destructor.
    if (!acceptableImage(ImageCodec::Format::JPEG, info.image_width, info.image_height, bytes.size())) {
        std::snprintf(errors.message, sizeof errors.message, "too large: %ux%u", info.image_width,
                      info.image_height);
        std::longjmp(errors.jump, 1);
    }
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so such files pass through a separate
    // row buffer and cmykRowToArgb(). The others are written straight into the surface; their
    // alpha comes out as 255, so they need no premultiplying.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : (kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    jpeg_start_decompress(&info);
    surface = newSurface(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (!surface) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        std::longjmp(errors.jump, 1);
    }
    if (cmyk) {
        cmykRow = static_cast<unsigned char*>(std::malloc(info.output_width * 4u));
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        // The row address is taken before the read, since jpeg_read_scanlines() advances
        // output_scanline.
        unsigned char* row = pixels + static_cast<long>(info.output_scanline) * stride;
        JSAMPROW target = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk) {
            cmykRowToArgb(cmykRow, reinterpret_cast<uint32_t*>(row), static_cast<int>(info.output_width),
                          info.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(cmykRow);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// ---- GIF ------------------------------------------------------------------

struct GifSource {
    std::string_view bytes;
    size_t position = 0;
};

// giflib's read callback. It hands over at most what is left, and giflib takes a short count as a
// read error, which is how truncated data is noticed. The position never passes the end, so the
// subtraction cannot wrap around.
int readGifBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const size_t count =
        std::min(static_cast<size_t>(std::max(length, 0)), source->bytes.size() - source->position);
    std::memcpy(buffer, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifFileCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

struct SurfaceHolder {
    cairo_surface_t* surface = nullptr;
    // Destroys the surface on each early exit of decodeGif(); release() empties the holder first,
    // so a finished surface survives and its reference goes to the caller.
    ~SurfaceHolder() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
    cairo_surface_t* release() { return std::exchange(surface, nullptr); }
};

// Reads one extension to its end, so that the next record can be found. A graphics control
// extension also updates the transparent index used for the frame that follows.
bool skipGifExtension(GifFileType* gif, int& transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        return false;
    }
    // The first byte of a block is its length and the data follows it; a graphics control block
    // needs 4 data bytes.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparentIndex = control.TransparentColor;
        }
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

bool readGifFrame(GifFileType* gif, int transparentIndex, cairo_surface_t* canvas) {
    const GifImageDesc& frame = gif->Image;
    // A frame's own colour table takes precedence over the file's shared one.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || frame.Width <= 0 || frame.Height <= 0 ||
        !acceptableDimensions(frame.Width, frame.Height)) {
        return false;
    }
    unsigned char* pixels = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    const int canvasWidth = cairo_image_surface_get_width(canvas);
    const int canvasHeight = cairo_image_surface_get_height(canvas);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));

    // Copies the decoded line to its place on the canvas, clipping what sticks out. Transparent
    // pixels and indexes beyond the colour table are skipped, so the canvas stays clear there.
    auto storeRow = [&](int frameRow) {
        const int y = frame.Top + frameRow;
        if (y < 0 || y >= canvasHeight) {
            return;
        }
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (int x = 0; x < frame.Width; ++x) {
            const int canvasX = frame.Left + x;
            const int index = line[static_cast<size_t>(x)];
            if (canvasX < 0 || canvasX >= canvasWidth || index == transparentIndex ||
                index >= colors->ColorCount) {
                continue;
            }
            const GifColorType& c = colors->Colors[index];
            row[canvasX] = premultipliedPixel(c.Red, c.Green, c.Blue, 255);
        }
    };

    // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9. Rows that fall outside the canvas must be read as well, since the
    // compressed stream can only be read in order.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                return false;
            }
            storeRow(row);
        }
    }
    return true;
}

cairo_surface_t* decodeGif(std::string_view bytes) {
    // Declared before the giflib handle, which keeps a pointer to it, so that it outlives the
    // handle.
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifFileCloser> gif(DGifOpen(&source, readGifBytes, &error));
    if (!gif) {
        report("unreadable GIF", GifErrorString(error) ? GifErrorString(error) : "?");
        return nullptr;
    }
    int transparentIndex = NO_TRANSPARENT_COLOR;
    // Walks the records up to the first image and returns from inside the loop once that is
    // decoded. Each break, including the one for a file that ends without an image, leads to the
    // report below.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            if (!skipGifExtension(gif.get(), transparentIndex)) {
                break;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            break;
        }
        // Without a logical screen size the canvas reaches to the frame's far edge: left 5 and
        // width 20 give 25.
        const int width = gif->SWidth > 0 ? gif->SWidth : gif->Image.Left + gif->Image.Width;
        const int height = gif->SHeight > 0 ? gif->SHeight : gif->Image.Top + gif->Image.Height;
        // The canvas may be larger than the frame and stays transparent
        // around it; only the frame's pixels come out of the bytes.
        if (!acceptableDimensions(width, height) ||
            !acceptableImage(ImageCodec::Format::GIF, gif->Image.Width, gif->Image.Height, bytes.size())) {
            break;
        }
        SurfaceHolder canvas{newSurface(width, height)};
        if (!canvas.surface || !readGifFrame(gif.get(), transparentIndex, canvas.surface)) {
            break;
        }
        cairo_surface_mark_dirty(canvas.surface);
        return canvas.release();
    }
    report("corrupt GIF", GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "no image");
    return nullptr;
}

// Cairo calls this repeatedly with successive pieces of the file.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

ImageCodec::Format ImageCodec::sniff(std::string_view bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return Format::PNG;
    }
    if (startsWith(bytes, "\xff\xd8\xff")) {
        return Format::JPEG;
    }
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) {
        return Format::GIF;
    }
    return Format::Unknown;
}

bool ImageCodec::plausibleSize(Format format, long width, long height, std::size_t byteCount) {
    // The most pixels one byte of each format can stand for: a JPEG spends
    // at least one bit on each 8 x 8 block of a scan; deflate unpacks a byte
    // into at most 1032, each up to 8 one-bit PNG pixels; an LZW code of at
    // least 3 bits gives at most 4096 GIF pixels.
    long pixelsPerByte = 0;
    // A JPEG gets 512 pixels per byte, so 1000 bytes allow 512000: 800 x 600 passes, 1000 x 600 is
    // refused. The figures are 8256 for PNG and 10922 for GIF. With no bytes at all, every size is
    // refused.
    switch (format) {
    case Format::JPEG:
        pixelsPerByte = 8 * 64;
        break;
    case Format::PNG:
        pixelsPerByte = 8 * 1032;
        break;
    case Format::GIF:
        pixelsPerByte = 8 * 4096 / 3;
        break;
    case Format::Unknown:
        return false;
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Capping the byte count keeps the product with pixelsPerByte small, and the division in the
    // next line rules out a large width * height before it is multiplied.
    const auto bytes = static_cast<long>(std::min<std::size_t>(byteCount, kMaximumPixels));
    return width <= kMaximumPixels / height && width * height <= bytes * pixelsPerByte;
}

cairo_surface_t* ImageCodec::decode(std::string_view bytes) {
    switch (sniff(bytes)) {
    case Format::PNG:
        return decodePng(bytes);
    case Format::JPEG:
        return decodeJpeg(bytes);
    case Format::GIF:
        return decodeGif(bytes);
    case Format::Unknown:
        break;
    }
    report("not an image", std::to_string(bytes.size()) + " bytes");
    return nullptr;
}

std::string ImageCodec::encodePng(cairo_surface_t* surface) {
    std::string bytes;
    // A failed write may have left part of a file in the string, so an empty one is returned
    // instead.
    if (!surface ||
        cairo_surface_write_to_png_stream(surface, appendToString, &bytes) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    return bytes;
}

} // namespace gfx
