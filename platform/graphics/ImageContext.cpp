/*
 * Provides a bitmap canvas measured in points and copies its contents out as images. The size is
 * turned into whole pixels once, at construction; a size that is empty or refused yields a surface
 * without pixels, for which makeImage() gives null.
 */
#include "platform/graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"

namespace gfx {

int ImageContext::pixelsFor(double points, double scale) {
    const double pixels = points * scale;
    // Written this way round so that NaN also gives 0.
    if (!(pixels > 0)) {
        return 0;
    }
    // The small allowance absorbs rounding noise: 20.0000001 pixels give 20, while 20.2 give 21.
    // The cap is applied before the cast, so even infinity converts to a valid int.
    return static_cast<int>(std::min(std::ceil(pixels - 1e-6), 32767.0));
}

namespace {

cairo_surface_t* createCanvas(Size size, double scale) {
    const long width = ImageContext::pixelsFor(size.width, scale);
    const long height = ImageContext::pixelsFor(size.height, scale);
    if (width * height > ImageCodec::kMaximumPixels) {
        fnd::Log::warning("image context of " + std::to_string(width) + "x" + std::to_string(height) +
                          " pixels refused");
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
}

} // namespace

// Each initialiser uses the ones before it, so scale_, surface_ and context_ must be declared in
// that order.
ImageContext::ImageContext(Size size, double scale)
    : size_(size), scale_(std::isfinite(scale) && scale > 0 ? scale : 1),
      surface_(createCanvas(size, scale_)), context_(DrawingContext::forSurface(surface_, scale_)) {}

ImageContext::~ImageContext() {
    // The context draws on the surface, so it goes first.
    context_.reset();
    cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> ImageContext::makeImage() const {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // A copy, so that later drawing cannot alter an image already handed out. adoptSurface() takes
    // over its reference.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image::adoptSurface(copy, scale_);
}

} // namespace gfx
