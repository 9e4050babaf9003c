/*
 * Paints the two parts of the bar look into a drawing context that the caller supplies, keeping no
 * state of its own.
 */
#include "Classes/controls/KRBarDrawing.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"

void KRBarDrawing::drawGradient(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Gradient gradient({gfx::Color::withRGB255(35, 35, 35), gfx::Color::withRGB255(4, 4, 4)},
                                 {0, 1});
    // Held until the function returns, so the clip set next does not stay on the caller's context.
    auto guard = context.savedState();
    context.clipToRect(rect);
    // Both points share one x, which makes the gradient run straight down.
    context.drawLinearGradient(gradient, {rect.minX(), rect.minY()}, {rect.minX(), rect.maxY()},
                               gfx::GradientExtend::None);
}

void KRBarDrawing::drawBottomLine(gfx::DrawingContext& context, const gfx::Rect& rect) {
    auto guard = context.savedState();
    context.setStrokeColor(gfx::Color::blackColor());
    context.setLineWidth(1);
    context.strokeLine({rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()});
}
