#pragma once

#include "platform/graphics/Size.h"

namespace gfx {
class DrawingContext;
}

// The drawings of the onsite report screens' images: the composer's row
// icons, the wind editor's divider and the map's pin of a report without
// wind.
namespace imagegen::onsite {

// A wind row: three streamlines, the lower two curling at their ends.
void drawOnsiteWind(gfx::DrawingContext& context, gfx::Size size);
// A temperature row: a thermometer with its bulb filled.
void drawOnsiteTemp(gfx::DrawingContext& context, gfx::Size size);
// An onsite report's pin when the report gives no wind: the server's
// bubble outline with a dash in it, no speed and no arrow.
void drawOnsitePinWithoutWind(gfx::DrawingContext& context, gfx::Size size);
// A thin light line between the average and the gust.
void drawVerticalDivider(gfx::DrawingContext& context, gfx::Size size);

} // namespace imagegen::onsite
