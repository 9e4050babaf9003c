/*
 * Decodes and reshapes images by handing the work to gfx::Image, adding only the choice of scale,
 * the conversion from radians and the lookup by name. The functions keep no state between calls.
 * Results are returned as gfx::Image gives them, so a null from there reaches the caller
 * unchanged.
 */
#include "Classes/server/UIImage.h"

#include "Classes/server/UIDevice.h"
#include "platform/foundation/Device.h"
#include <numbers>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

namespace {
// Core foundation versions up to this one predate scaled images.
constexpr double kLastFoundationVersionWithoutScale = 478.61;
} // namespace

std::shared_ptr<gfx::Image> UIImage::imageWithScaledData(std::string_view data) {
    // The comparison is strict, so a version of exactly 478.61 still decodes at scale 1. On a 2.0
    // screen above that version, a picture 200 pixels wide shows 100 points wide.
    const bool scaleSupported = fnd::Device::foundationVersionNumber() > kLastFoundationVersionWithoutScale;
    return gfx::Image::fromData(data, scaleSupported ? UIDevice::mainScreenScale() : 1);
}

std::shared_ptr<gfx::Image> UIImage::imageRotateByTransform(const gfx::Image& image,
                                                            const gfx::AffineTransform& transform) {
    return image.transformed(transform);
}

std::shared_ptr<gfx::Image> UIImage::imageAtRect(const gfx::Image& image, const gfx::Rect& rect) {
    return image.croppedToPixelRect(rect);
}

std::shared_ptr<gfx::Image> UIImage::imageByScalingToSize(const gfx::Image& image, gfx::Size size) {
    return image.scaledToSize(size);
}

std::shared_ptr<gfx::Image> UIImage::imageByScalingProportionallyToSize(const gfx::Image& image,
                                                                        gfx::Size size) {
    return image.scaledProportionallyToSize(size);
}

std::shared_ptr<gfx::Image> UIImage::imageByScalingProportionallyToMinimumSize(const gfx::Image& image,
                                                                               gfx::Size size) {
    return image.scaledProportionallyToMinimumSize(size);
}

std::shared_ptr<gfx::Image> UIImage::imageRotatedByDegrees(const gfx::Image& image, double degrees) {
    return image.rotatedByDegrees(degrees, 1);
}

std::shared_ptr<gfx::Image> UIImage::imageRotatedByRadians(const gfx::Image& image, double radians) {
    // An angle of pi / 2 becomes 90 here, so both rotations share one path and the same fixed
    // output scale.
    return imageRotatedByDegrees(image, radians * 180 / std::numbers::pi);
}

std::shared_ptr<gfx::Image> UIImage::imageNamed(std::string_view name, const gfx::Color& color,
                                                bool drawAsOverlay) {
    const auto image = gfx::Image::named(name);
    // The lookup can come back null, so it is tested before tinted is called through the pointer.
    return image ? image->tinted(color, drawAsOverlay, UIDevice::mainScreenScale()) : nullptr;
}
