/*
 * Creates an ARGB32 Cairo image of width and height times scale, fractions dropped, and destroys
 * it with the canvas.
 */
#include "bench/PixelCanvas.h"

namespace bench {

PixelCanvas::PixelCanvas(double width, double height, double scale)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * scale),
                                          static_cast<int>(height * scale))) {}

PixelCanvas::~PixelCanvas() {
    cairo_surface_destroy(surface_);
}

} // namespace bench
