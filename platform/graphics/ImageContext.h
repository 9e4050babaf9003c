#pragma once

#include <memory>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Size.h"

namespace gfx {

class Image;

// An offscreen canvas: a transparent bitmap of size × scale pixels whose
// drawing context works in points. Draw into context(), then take the result
// with makeImage(); the canvas goes away with this object.
class ImageContext {
public:
    explicit ImageContext(Size size, double scale = 1);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    DrawingContext& context() { return *context_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }

    // A snapshot of the pixels drawn so far, at this canvas's scale; later
    // drawing does not change it. Null for a canvas without pixels.
    std::shared_ptr<Image> makeImage() const;

    // Pixels for a length in points: whole pixels, and a length that is a
    // hair over a whole number from rounding is not given an extra one.
    static int pixelsFor(double points, double scale);

private:
    Size size_;
    double scale_;
    cairo_surface_t* surface_;
    std::unique_ptr<DrawingContext> context_;
};

} // namespace gfx
