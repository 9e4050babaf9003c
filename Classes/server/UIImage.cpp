#include "Classes/server/UIImage.h"

#include "Classes/server/UIDevice.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"

namespace {
// Core foundation versions up to this one predate scaled images.
constexpr double kLastFoundationVersionWithoutScale = 478.61;
} // namespace

std::shared_ptr<gfx::Image> UIImage::imageWithScaledData(std::string_view data) {
    const bool scaleSupported = fnd::Device::foundationVersionNumber() > kLastFoundationVersionWithoutScale;
    return gfx::Image::fromData(data, scaleSupported ? UIDevice::mainScreenScale() : 1);
}

std::shared_ptr<gfx::Image> UIImage::imageRotateByTransform(const gfx::Image& image,
                                                            const gfx::AffineTransform& transform) {
    return image.transformed(transform);
}
