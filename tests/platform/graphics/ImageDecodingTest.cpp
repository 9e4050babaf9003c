/*
 * Feeds encoded pictures to Image::fromData() and checks either the decoded pixels or that no
 * image comes back. The inputs are built in memory: PNGs by drawing on an ImageContext, JPEGs and
 * GIFs by the fixture helpers. Good pictures cover lossless, lossy, interlaced and highly
 * compressible data. The last test damages such pictures by cutting them or patching header bytes
 * at offsets the formats define, and expects a null result instead of a partly filled image.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageContext.h"

using gfx::Color;
using gfx::Image;
using velmora::test::colorNear;
using velmora::test::Rgb;

namespace {

// A 3 x 2 picture: opaque red, green, blue on top; half-transparent white,
// transparent, opaque grey 27/255 below.
std::string makeSamplePng() {
    gfx::ImageContext canvas({3, 2}, 1);
    auto& context = canvas.context();
    const Color colors[] = {Color::redColor(),   Color::greenColor(),
                            Color::blueColor(),  Color::whiteColor().withAlpha(0.5),
                            Color::clearColor(), Color::withRGB255(27, 27, 27)};
    for (int i = 0; i < 6; ++i) {
        context.setFillColor(colors[i]);
        // i runs row by row: i = 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, the transparent
        // pixel.
        context.fillRect(gfx::Rect(i % 3, i / 3, 1, 1));
    }
    return canvas.makeImage()->pngData();
}

TEST(ImageDecodingTest, PngKeepsEveryPixel) {
    const std::string png = makeSamplePng();
    ASSERT_EQ(gfx::ImageCodec::sniff(png), gfx::ImageCodec::Format::PNG);
    const auto image = Image::fromData(png, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->size(), gfx::Size(1.5, 1)) << "points are pixels over the scale";
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 0), {255, 0, 0}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(1, 0), {0, 255, 0}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(2, 0), {0, 0, 255}, 255, 0));
    // Alpha 0.5 is 127.5 out of 255, hence 128 with a tolerance of 1.
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 1), {255, 255, 255}, 128, 1)) << "straight alpha comes back";
    EXPECT_TRUE(colorNear(image->colorAtPixel(1, 1), {0, 0, 0}, 0, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(2, 1), {27, 27, 27}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(3, 0), {0, 0, 0}, 0, 0)) << "outside the image is transparent";
}

TEST(ImageDecodingTest, JpegInColorAndGrey) {
    const std::string jpeg = velmora::test::makeJpeg(32, 16, [](int x, int) {
        return x < 16 ? Rgb{200, 30, 40} : Rgb{20, 60, 220};
    });
    const auto image = Image::fromData(jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 32);
    EXPECT_EQ(image->pixelHeight(), 16);
    // JPEG is lossy, so the samples sit well away from the colour change at x = 16 and may be off
    // by 6.
    EXPECT_TRUE(colorNear(image->colorAtPixel(4, 8), {200, 30, 40}, 255, 6));
    EXPECT_TRUE(colorNear(image->colorAtPixel(27, 8), {20, 60, 220}, 255, 6));

    const auto grey = Image::fromData(velmora::test::makeGrayJpeg(8, 8, 41));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(colorNear(grey->colorAtPixel(3, 3), {41, 41, 41}, 255, 1));
}

TEST(ImageDecodingTest, GifFirstFrameWithTransparency) {
    const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}};
    // Row y uses colour y % 2 except the diagonal, which is transparent.
    const auto index = [](int x, int y) { return x == y ? 2 : y % 2; };
    // Interlaced files store rows out of order, so a decoder that ignored this would put rows and
    // the transparent diagonal in the wrong places.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        const auto image = Image::fromData(velmora::test::makeGif(9, 9, palette, index, 2, interlaced));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 9);
        EXPECT_EQ(image->pixelHeight(), 9);
        for (int y = 0; y < 9; ++y) {
            // Shifting by 3 modulo 9 can never give x == y, so this pixel always misses the
            // transparent diagonal; row 7, for example, samples column 1.
            const int x = (y + 3) % 9;
            EXPECT_TRUE(colorNear(image->colorAtPixel(x, y), palette[static_cast<size_t>(y % 2)], 255, 0))
                << "row " << y;
            EXPECT_TRUE(colorNear(image->colorAtPixel(y, y), {0, 0, 0}, 0, 0)) << "diagonal " << y;
        }
    }
}

// The most a format can compress: one colour all over, far beyond what a
// corrupt header is refused for.
TEST(ImageDecodingTest, UniformPicturesDecodeAtAnySize) {
    gfx::ImageContext canvas({1024, 1024}, 1);
    canvas.context().setFillColor(Color::withRGB255(12, 34, 56));
    canvas.context().fillRect(gfx::Rect(0, 0, 1024, 1024));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PNG", canvas.makeImage()->pngData()},
        {"JPEG", velmora::test::makeGrayJpeg(2048, 1024, 41)},
        {"progressive JPEG", velmora::test::makeJpeg(
                                 1024, 1024,
                                 [](int, int) {
                                     return Rgb{41, 41, 41};
                                 },
                                 75, true)},
        {"GIF", velmora::test::makeGif(1024, 1024, {{1, 2, 3}}, [](int, int) { return 0; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(c.bytes);
        ASSERT_TRUE(image) << c.bytes.size() << " bytes";
        // At least, not equal, because the grey JPEG is 2048 wide while the others are 1024.
        EXPECT_GE(image->pixelWidth(), 1024);
        EXPECT_EQ(image->pixelHeight(), 1024);
    }
}

TEST(ImageDecodingTest, BadBytesGiveNoImage) {
    const std::string png = makeSamplePng();
    const std::string jpeg = velmora::test::makeJpeg(64, 64, [](int x, int y) {
        return Rgb{x * 4, y * 4, 128};
    });
    const std::string gif =
        velmora::test::makeGif(64, 64, {{1, 2, 3}, {4, 5, 6}}, [](int x, int y) { return (x ^ y) & 1; });

    std::string pngWithBadChunk = png;
    // A PNG ends with a 12-byte IEND chunk, and the 4 bytes before it are the previous chunk's
    // checksum. The byte 20 from the end is therefore in that chunk's data, and changing it breaks
    // the checksum.
    pngWithBadChunk[pngWithBadChunk.size() - 20] ^= 0x5a;

    // A JPEG that claims to be 60000 pixels high: refused before any allocation.
    std::string hugeJpeg = jpeg;
    // FF C0 opens a baseline frame header: two bytes of length and one of precision follow, then
    // the height at offsets 5 and 6, high byte first. 0xEA60 is 60000.
    const size_t frame = hugeJpeg.find("\xff\xc0");
    // Needed before the patching: npos + 5 would wrap round to 4 and quietly overwrite an
    // unrelated byte.
    ASSERT_NE(frame, std::string::npos);
    hugeJpeg[frame + 5] = static_cast<char>(0xea);
    hugeJpeg[frame + 6] = static_cast<char>(0x60);

    // After the start and APP0 markers the noise is read as a segment length, 0x1313 = 4883, far
    // more than the 100 bytes present.
    std::string jpegMarkerThenNoise = "\xff\xd8\xff\xe0";
    jpegMarkerThenNoise.append(100, '\x13');

    // A small JPEG cut off inside its scan with an end marker put after it:
    // libjpeg only warns of the corrupt data and fills the rest with grey.
    const std::string small = velmora::test::makeJpeg(16, 8, [](int x, int y) {
        return Rgb{x * 16, y * 32, 90};
    });
    const size_t scan = small.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    // The scan header's length counts its own two bytes but not the marker, so the compressed data
    // starts at scan + 2 + length; a length of 12 gives scan + 14. The casts matter where char is
    // signed, since a byte from 0x80 up would turn negative.
    const size_t scanData =
        scan + 2 +
        ((static_cast<unsigned char>(small[scan + 2]) << 8) | static_cast<unsigned char>(small[scan + 3]));
    // Keeps the headers whole plus 8 bytes of compressed data, then adds FF D9, the end marker, so
    // the file looks finished.
    const std::string cutScanWithEndMarker = small.substr(0, scanData + 8) + "\xff\xd9";

    // A progressive JPEG whose frame claims 4096 x 4096 pixels: far more
    // than its few hundred bytes can describe.
    std::string overstatedProgressive = velmora::test::makeJpeg(
        16, 16,
        [](int x, int y) {
            return Rgb{x * 16, y * 16, 40};
        },
        75, true);
    const size_t progressiveFrame = overstatedProgressive.find("\xff\xc2");
    ASSERT_NE(progressiveFrame, std::string::npos);
    // Height and width are adjacent 16-bit fields, and 0x1000 is 4096 in each. The explicit length
    // of 4 is required because the literal contains zero bytes; without it the string would stop
    // after the first byte.
    overstatedProgressive.replace(progressiveFrame + 5, 4, std::string("\x10\x00\x10\x00", 4));

    // The cuts fall at different depths: 8 bytes is just the PNG signature, 13 bytes is the GIF
    // header and screen descriptor with no colours or image after them, and the fractional cuts
    // reach further into the file.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"PNG signature only", png.substr(0, 8)},
        {"truncated PNG", png.substr(0, png.size() / 2)},
        {"PNG with a damaged chunk", pngWithBadChunk},
        {"JPEG header only", jpeg.substr(0, 200)},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() * 2 / 3)},
        {"JPEG marker then noise", jpegMarkerThenNoise},
        {"JPEG of absurd size", hugeJpeg},
        {"JPEG cut inside its scan, then an end marker", cutScanWithEndMarker},
        {"progressive JPEG larger than its bytes", overstatedProgressive},
        {"GIF header only", gif.substr(0, 13)},
        {"truncated GIF", gif.substr(0, gif.size() / 2)},
    };
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so one input that wrongly decodes does not hide the results
        // of those after it.
        EXPECT_EQ(Image::fromData(c.bytes), nullptr) << c.name;
    }
}

} // namespace
