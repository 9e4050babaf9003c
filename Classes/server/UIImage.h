#pragma once

#include <memory>
#include <string_view>

namespace gfx {
struct AffineTransform;
class Image;
} // namespace gfx

// Image operations the application adds to the platform's images.
class UIImage {
public:
    // Decoded and shown at the main screen's scale, so that a picture made at
    // device pixels shows at its point size; at scale 1 on systems before
    // scale support. Null when the bytes are not an image.
    static std::shared_ptr<gfx::Image> imageWithScaledData(std::string_view data);

    // The image drawn under `transform` about its centre, on a canvas as large
    // as the transformed bounding box, at the image's own scale. Null for a
    // transform that flattens the image.
    static std::shared_ptr<gfx::Image> imageRotateByTransform(const gfx::Image& image,
                                                              const gfx::AffineTransform& transform);
};
