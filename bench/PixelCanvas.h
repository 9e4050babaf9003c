#pragma once

#include <cairo.h>

namespace bench {

// A screen's worth of device pixels that both a benchmark and its bare
// baseline draw into, so that they fill the same surface.
class PixelCanvas {
public:
    PixelCanvas(double width, double height, double scale);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

} // namespace bench
