#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace gfx {

class Image;

// The application's named images: files in <resources>/images, one per
// screen scale ("arrow.png", "arrow@2x.png", "arrow@3x.png"). A name is
// looked up with or without its extension; the file whose scale is nearest
// the screen's wins (the larger on a tie). Loaded images are kept for
// later lookups until clearCache().
class ImageCatalog {
public:
    // In fnd::Bundle::resourcesDirectory()/images at fnd::Device::scale().
    // Null, with a console report, when no file goes by that name.
    static std::shared_ptr<Image> named(std::string_view name);
    static std::shared_ptr<Image> named(std::string_view name, const std::filesystem::path& folder,
                                        double screenScale);

    // For memory warnings and tests.
    static void clearCache();
};

} // namespace gfx
