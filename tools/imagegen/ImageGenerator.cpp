/*
 * Turns the table of drawn images into PNG files, one for each image and scale, and checks a
 * folder of such files against the drawings. Both writeAll and check walk the same table and
 * scales and share fileName and render, so they agree on what should exist. Neither stops at a
 * failure: problems are collected as text and the walk goes on.
 */
#include "tools/imagegen/ImageGenerator.h"

#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

namespace imagegen {

std::filesystem::path ImageGenerator::defaultFolder() {
    return VELMORA_IMAGES_DIR;
}

std::string ImageGenerator::fileName(const DrawnImage& image, double scale) {
    std::string name(image.name);
    if (scale != 1) {
        name += "@" + std::to_string(static_cast<int>(scale)) + "x";
    }
    return name + ".png";
}

std::shared_ptr<gfx::Image> ImageGenerator::render(const DrawnImage& image, double scale) {
    gfx::ImageContext canvas(image.size, scale);
    // The drawing function gets the size in points at every scale; only the canvas knows the
    // scale.
    image.draw(canvas.context(), image.size);
    return canvas.makeImage();
}

std::vector<std::filesystem::path> ImageGenerator::writeAll(const std::filesystem::path& folder,
                                                            std::vector<std::string>& problems) {
    std::vector<std::filesystem::path> written;
    for (const DrawnImage& image : drawnImages()) {
        for (const double scale : kScales) {
            const auto path = folder / fileName(image, scale);
            const auto pixels = render(image, scale);
            if (pixels && pixels->writePng(path)) {
                written.push_back(path);
            } else {
                // Problems are added to the caller's list, which is not cleared first.
                problems.push_back("cannot write " + path.string());
            }
        }
    }
    return written;
}

std::vector<std::string> ImageGenerator::check(const std::filesystem::path& folder) {
    std::vector<std::string> problems;
    // Only files the table calls for are looked at; extra files in the folder go unreported.
    for (const DrawnImage& image : drawnImages()) {
        for (const double scale : kScales) {
            const auto path = folder / fileName(image, scale);
            const auto stored = gfx::Image::fromFile(path);
            if (!stored) {
                problems.push_back(path.filename().string() + ": missing or not a PNG");
                continue;
            }
            const auto drawn = render(image, scale);
            if (!drawn || !samePixels(*stored, *drawn)) {
                problems.push_back(path.filename().string() + ": differs from its drawing");
            }
        }
    }
    return problems;
}

bool ImageGenerator::samePixels(const gfx::Image& a, const gfx::Image& b, int tolerance) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    // The tiny addition absorbs rounding, so a difference of exactly `tolerance` steps of 1/255
    // still passes.
    const double limit = tolerance / 255.0 + 1e-9;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const gfx::Color p = a.colorAtPixel(x, y);
            const gfx::Color q = b.colorAtPixel(x, y);
            // Colour under a transparent pixel means nothing.
            if (p.alpha() < limit && q.alpha() < limit) {
                continue;
            }
            if (std::abs(p.alpha() - q.alpha()) > limit || std::abs(p.red() - q.red()) > limit ||
                std::abs(p.green() - q.green()) > limit || std::abs(p.blue() - q.blue()) > limit) {
                return false;
            }
        }
    }
    return true;
}

} // namespace imagegen
