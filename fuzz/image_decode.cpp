// Downloaded image bytes (graphs, gauges, map tiles, pictures), decoded as the
// application does. A decoded image keeps within the sizes the decoder
// promises (no side beyond the cap, and for a JPEG or PNG no more pixels
// than its bytes can hold) and writes out as a PNG that decodes to the same
// size.
#include <string>

#include "Classes/server/UIImage.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = velmora::fuzz::textOf(data, size);
    if (const auto image = UIImage::imageWithScaledData(bytes)) {
        const long width = image->pixelWidth();
        const long height = image->pixelHeight();
        if (width > gfx::ImageCodec::kMaximumSide || height > gfx::ImageCodec::kMaximumSide ||
            width * height > gfx::ImageCodec::kMaximumPixels) {
            velmora::fuzz::fail("an image beyond the size limits was decoded");
        }
        // A GIF's canvas may be larger than the frame its bytes describe.
        const auto format = gfx::ImageCodec::sniff(bytes);
        if (format != gfx::ImageCodec::Format::GIF &&
            !gfx::ImageCodec::plausibleSize(format, width, height, bytes.size())) {
            velmora::fuzz::fail("an image larger than its bytes can hold was decoded");
        }
        const std::string png = image->pngData();
        const auto again = gfx::Image::fromData(png);
        if (!again || again->pixelWidth() != width || again->pixelHeight() != height) {
            velmora::fuzz::fail("a decoded image does not survive as a PNG");
        }
    }
    velmora::fuzz::finishInput();
    return 0;
}
