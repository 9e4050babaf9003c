#pragma once

#include "platform/graphics/Size.h"

namespace gfx {
class DrawingContext;
}

// The drawings of the onsite report screens' images: the composer's row
// icons and the wind editor's divider.
namespace imagegen::onsite {

// A wind row: three streamlines, the lower two curling at their ends.
void drawOnsiteWind(gfx::DrawingContext& context, gfx::Size size);
// A temperature row: a thermometer with its bulb filled.
void drawOnsiteTemp(gfx::DrawingContext& context, gfx::Size size);
// A thin light line between the average and the gust.
void drawVerticalDivider(gfx::DrawingContext& context, gfx::Size size);

} // namespace imagegen::onsite
