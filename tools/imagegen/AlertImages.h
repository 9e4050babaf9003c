#pragma once

#include "platform/graphics/Size.h"

namespace gfx {
class DrawingContext;
}

// The drawings of the alert screens' images: the state icons of an alert
// row and the alerts menu's row icons.
namespace imagegen::alerts {

// A bell: green with a ray when the alert fires, grey when it waits, and a
// dark bell struck through when it is switched off.
void drawAlertEnabledActiveIcon(gfx::DrawingContext& context, gfx::Size size);
void drawAlertEnabledInactiveIcon(gfx::DrawingContext& context, gfx::Size size);
void drawAlertDisabledIcon(gfx::DrawingContext& context, gfx::Size size);
// The menu row of the alert list: a bell with a gear mark.
void drawMenuConfigAlert(gfx::DrawingContext& context, gfx::Size size);

} // namespace imagegen::alerts
