#pragma once

#include <string_view>
#include <vector>

#include "platform/graphics/Size.h"

namespace gfx {
class DrawingContext;
}

namespace imagegen {

// One image of the application, drawn in points on a transparent canvas of
// `size`; the generator renders it once per screen scale.
struct DrawnImage {
    // The resource name, as code asks for it ("table_checkmark").
    std::string_view name;
    gfx::Size size;
    void (*draw)(gfx::DrawingContext& context, gfx::Size size);
};

// Every image the generator makes, in the order of the table in
// DrawnImages.cpp. A new image is a drawing function and a row there.
const std::vector<DrawnImage>& drawnImages();
// The forecast table's icons and arrows (ForecastTableImages.cpp).
const std::vector<DrawnImage>& forecastTableImages();

} // namespace imagegen
