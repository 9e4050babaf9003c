#pragma once

#include <memory>
#include <string_view>

namespace gfx {
class AffineTransform;
class Color;
class Image;
struct Rect;
struct Size;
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

    // ---- crop, scale, rotate and tint --------------------------------------------------
    // Each gives a new image. The scaling ones log "could not scale image" and
    // give null when no image can be made (an empty size).

    // The part of the image inside `rect`, in pixels; null when nothing is left.
    static std::shared_ptr<gfx::Image> imageAtRect(const gfx::Image& image, const gfx::Rect& rect);
    // Stretched to `size`, aspect not kept.
    static std::shared_ptr<gfx::Image> imageByScalingToSize(const gfx::Image& image, gfx::Size size);
    // Fitted inside `size` and centred on a canvas of that size.
    static std::shared_ptr<gfx::Image> imageByScalingProportionallyToSize(const gfx::Image& image,
                                                                          gfx::Size size);
    // Filling `size`, centred, the overflow cut off.
    static std::shared_ptr<gfx::Image> imageByScalingProportionallyToMinimumSize(const gfx::Image& image,
                                                                                 gfx::Size size);
    // Turned about its centre (clockwise on screen for positive angles) on a
    // canvas as large as the turned image's bounding box, at scale 1.
    static std::shared_ptr<gfx::Image> imageRotatedByDegrees(const gfx::Image& image, double degrees);
    static std::shared_ptr<gfx::Image> imageRotatedByRadians(const gfx::Image& image, double radians);
    // The named resource's shape filled with `color`, at the screen's scale;
    // with `drawAsOverlay` the colour is blended over the image's own pixels.
    // Null when there is no such image.
    static std::shared_ptr<gfx::Image> imageNamed(std::string_view name, const gfx::Color& color,
                                                  bool drawAsOverlay);
};
