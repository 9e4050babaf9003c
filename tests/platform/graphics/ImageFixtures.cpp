/*
 * Makes small JPEG and GIF files in memory with libjpeg and giflib, and compares a drawn colour
 * with an expected one. Both JPEG makers go through one encoder, which asks a callback for each
 * row; the GIF maker does its own encoding and collects the bytes through a write callback. Files
 * come back as strings of raw bytes, so a test can decode them without touching the disk. The
 * encoder calls follow the order of the file formats: settings first, then the rows, then the
 * closing step that completes the bytes.
 */
#include "ImageFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace velmora::test {

namespace {

// giflib hands over the file piece by piece; `UserData` is the string given to `EGifOpen`.
// Returning less than `length` would count as a failed write.
int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// Rounds to the nearest step instead of cutting off: 0.5 gives 127.5 and so 128.
int byte(double component) {
    return static_cast<int>(std::lround(component * 255));
}

// `fillRow(y, row)` writes row y's samples, `components` to a pixel.
std::string encodeJpeg(int width, int height, int components, J_COLOR_SPACE space, int quality,
                       const std::function<void(int, std::vector<unsigned char>&)>& fillRow,
                       bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows, so `buffer` and `size` hold
    // their final values only after `jpeg_finish_compress`.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on `in_color_space`, so it has to be set before; quality and progression
    // change these defaults and have to come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    // `jpeg_write_scanlines` moves `next_scanline` on, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        fillRow(static_cast<int>(info.next_scanline), row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is freed. The buffer belongs to the caller, and
    // `jpeg_destroy_compress` does not release it.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace

std::string makeJpeg(int width, int height, const PixelFunction& pixel, int quality, bool progressive) {
    return encodeJpeg(
        width, height, 3, JCS_RGB, quality,
        [&](int y, std::vector<unsigned char>& row) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = pixel(x, y);
                row[3 * x] = static_cast<unsigned char>(c.red);
                row[3 * x + 1] = static_cast<unsigned char>(c.green);
                row[3 * x + 2] = static_cast<unsigned char>(c.blue);
            }
        },
        progressive);
}

std::string makeGrayJpeg(int width, int height, int level) {
    return encodeJpeg(width, height, 1, JCS_GRAYSCALE, 100, [level](int, std::vector<unsigned char>& row) {
        std::fill(row.begin(), row.end(), static_cast<unsigned char>(level));
    });
}

std::string makeGif(int width, int height, const std::vector<Rgb>& palette,
                    const std::function<int(int, int)>& index, int transparentIndex, bool interlaced) {
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeGifBytes, &error);
    // A GIF colour table has a power of two entries, at least 2. A palette of 5 goes 2, 4, 8, and
    // the three spare entries stay black.
    int colorCount = 2;
    while (colorCount < static_cast<int>(palette.size())) {
        colorCount *= 2;
    }
    std::vector<GifColorType> colors(static_cast<size_t>(colorCount), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) {
        colors[i] =
            GifColorType{static_cast<GifByteType>(palette[i].red), static_cast<GifByteType>(palette[i].green),
                         static_cast<GifByteType>(palette[i].blue)};
    }
    ColorMapObject* map = GifMakeMapObject(colorCount, colors.data());
    // Transparency needs the extension block of the GIF89a format, hence the newer version.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    // The control block applies to the image that follows it, so it has to be written before the
    // image descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    }
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    auto putRow = [&](int y) {
        for (int x = 0; x < width; ++x) {
            line[static_cast<size_t>(x)] = static_cast<GifPixelType>(index(x, y));
        }
        EGifPutLine(gif, line.data(), width);
    };
    if (interlaced) {
        // giflib stores lines in the order it gets them, so the interlaced order is made here. For
        // a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < height; y += steps[pass]) {
                putRow(y);
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            putRow(y);
        }
    }
    // Closing writes the end of the file, so `bytes` is complete only after this call.
    EGifCloseFile(gif, &error);
    // giflib keeps its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return bytes;
}

testing::AssertionResult colorNear(const gfx::Color& actual, Rgb expected, int expectedAlpha, int tolerance) {
    const int r = byte(actual.red()), g = byte(actual.green()), b = byte(actual.blue()),
              a = byte(actual.alpha());
    // With an expected alpha of 0 the colour is not compared, as a fully transparent pixel has no
    // visible one.
    const bool near = std::abs(a - expectedAlpha) <= tolerance &&
                      (expectedAlpha == 0 || (std::abs(r - expected.red) <= tolerance &&
                                              std::abs(g - expected.green) <= tolerance &&
                                              std::abs(b - expected.blue) <= tolerance));
    if (near) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got rgba(" << r << ", " << g << ", " << b << ", " << a << "), expected rgba(" << expected.red
           << ", " << expected.green << ", " << expected.blue << ", " << expectedAlpha << ") within "
           << tolerance;
}

} // namespace velmora::test
