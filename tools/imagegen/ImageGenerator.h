#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/imagegen/DrawnImage.h"

namespace gfx {
class Image;
}

namespace imagegen {

// Renders the drawn images and writes or checks their files: "name.png" at
// scale 1 and "name@2x.png" at scale 2.
class ImageGenerator {
public:
    static constexpr double kScales[] = {1, 2};

    // Resources/images of the checkout the generator was built from.
    static std::filesystem::path defaultFolder();

    static std::string fileName(const DrawnImage& image, double scale);
    static std::shared_ptr<gfx::Image> render(const DrawnImage& image, double scale);

    // Writes every image at every scale; the paths written, or the failures
    // as "cannot write <path>" in `problems`.
    static std::vector<std::filesystem::path> writeAll(const std::filesystem::path& folder,
                                                       std::vector<std::string>& problems);
    // One line per file in `folder` that is missing, unreadable or differs
    // from what the drawing makes now; empty when all match.
    static std::vector<std::string> check(const std::filesystem::path& folder);

    // Whether two images have the same pixel size and every channel of
    // every pixel lies within `tolerance` (of 255).
    static bool samePixels(const gfx::Image& a, const gfx::Image& b, int tolerance = 2);
};

} // namespace imagegen
