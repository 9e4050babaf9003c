// Downloaded image bytes (graphs, gauges, map tiles, pictures), decoded as the
// application does. A decoded image keeps within the sizes the decoder
// promises and writes out as a PNG that decodes to the same size.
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
        const std::string png = image->pngData();
        const auto again = gfx::Image::fromData(png);
        if (!again || again->pixelWidth() != width || again->pixelHeight() != height) {
            velmora::fuzz::fail("a decoded image does not survive as a PNG");
        }
    }
    velmora::fuzz::finishInput();
    return 0;
}
