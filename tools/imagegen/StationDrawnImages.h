#pragma once

#include "platform/graphics/Size.h"

namespace gfx {
class DrawingContext;
}

// The drawings of the station page's own images: its row icons, the
// forecast arrow, the nowcast mark and the navigation-bar buttons.
namespace imagegen::station {

void drawContainerWind(gfx::DrawingContext& context, gfx::Size size);
void drawContainerForecast(gfx::DrawingContext& context, gfx::Size size);
void drawContainerTides(gfx::DrawingContext& context, gfx::Size size);
void drawContainerMetadata(gfx::DrawingContext& context, gfx::Size size);
void drawNowcastSquare(gfx::DrawingContext& context, gfx::Size size);
void drawForecastArrow(gfx::DrawingContext& context, gfx::Size size);
void drawAlertAddButton(gfx::DrawingContext& context, gfx::Size size);
void drawFavoriteAddButton(gfx::DrawingContext& context, gfx::Size size);

} // namespace imagegen::station
