/*
 * Draws the wind and temperature icons, a map pin without a wind reading and a plain divider, each
 * as a function that other code can call directly. The two icons share a light pen and scale with
 * the size they are given, with a lower limit on the line width. The pin keeps fixed corners and a
 * fixed tail, and only its body grows.
 */
#include "tools/imagegen/OnsiteImages.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"

namespace imagegen::onsite {

namespace {

void onsiteIconPen(gfx::DrawingContext& context, double width) {
    const gfx::Color light = gfx::Color::withWhite(235 / 255.0);
    context.setStrokeColor(light);
    context.setFillColor(light);
    context.setLineWidth(width);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
}

} // namespace

void drawOnsiteWind(gfx::DrawingContext& context, gfx::Size size) {
    const double w = size.width;
    const double h = size.height;
    // A twelfth of the width, but at least 1.5, so thin lines stay visible: 24 points give 2, and
    // below 18 the limit holds.
    onsiteIconPen(context, std::max(1.5, w / 12));
    context.beginPath();
    context.moveTo({w * 0.1, h * 0.3});
    context.lineTo({w * 0.6, h * 0.3});
    // The upper line curls up at its end and the lower one down. Each moveTo starts a separate
    // line in the same path, so one stroke paints all three.
    context.curveTo({w * 0.85, h * 0.3}, {w * 0.85, h * 0.05}, {w * 0.65, h * 0.08});
    context.moveTo({w * 0.1, h * 0.52});
    context.lineTo({w * 0.78, h * 0.52});
    context.moveTo({w * 0.1, h * 0.74});
    context.lineTo({w * 0.55, h * 0.74});
    context.curveTo({w * 0.8, h * 0.74}, {w * 0.8, h * 0.97}, {w * 0.6, h * 0.93});
    context.strokePath();
}

void drawOnsiteTemp(gfx::DrawingContext& context, gfx::Size size) {
    const double w = size.width;
    const double h = size.height;
    onsiteIconPen(context, std::max(1.5, w / 14));
    const double stem = w * 0.22;
    const double bulb = w * 0.42;
    const double midX = w / 2;
    context.strokeRoundedRect({midX - stem / 2, h * 0.06, stem, h * 0.62}, stem / 2);
    // Measured up from 0.94 of the height and sized by the width, so it stays round. It meets the
    // tube, which ends at 0.68, while the height is below about 1.6 times the width.
    context.fillEllipse({midX - bulb / 2, h * 0.94 - bulb, bulb, bulb});
    context.strokeLine({midX, h * 0.32}, {midX, h * 0.75});
    for (double y : {0.2, 0.34, 0.48}) {
        context.strokeLine({midX + stem / 2 + w * 0.06, h * y}, {midX + stem / 2 + w * 0.18, h * y});
    }
}

void drawOnsitePinWithoutWind(gfx::DrawingContext& context, gfx::Size size) {
    const double w = size.width;
    const double h = size.height;
    // Leaves 8 points below the body for the tail, whose tip is at h - 1. The body's corners and
    // the tail's base fit along the bottom edge from a width of 20.
    const double bottom = h - 8;
    const double cut = 5;
    const double mid = w / 2;
    // The outline of the wind bubbles the server draws, so that the pins
    // look alike on the map.
    const gfx::Point outline[] = {{cut, 1},          {w - cut, 1},      {w - 1, cut}, {w - 1, bottom - cut},
                                  {w - cut, bottom}, {mid + 5, bottom}, {mid, h - 1}, {mid - 5, bottom},
                                  {cut, bottom},     {1, bottom - cut}, {1, cut}};
    const gfx::Color ink = gfx::Color::withRGB255(30, 70, 140);
    context.beginPath();
    context.moveTo(outline[0]);
    // Starts with the first point again, which adds a line of no length and leaves the shape as it
    // is.
    for (const auto& point : outline) {
        context.lineTo(point);
    }
    context.closePath();
    context.setFillColor(gfx::Color::withRGB255(255, 255, 255, 0.95));
    context.setStrokeColor(ink);
    context.setLineWidth(1.5);
    context.fillAndStrokePath();
    // No speed and no direction: a dash where the number stands.
    context.setLineWidth(2.5);
    context.setLineCap(gfx::LineCap::Round);
    // Centred on the body, not on the whole image: at height 40 the body ends at 32 and the dash
    // lies at 16.
    context.strokeLine({mid - 7, bottom / 2}, {mid + 7, bottom / 2});
}

// Fills the whole image, so the size passed in alone decides how thick the divider is.
void drawVerticalDivider(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::withWhite(90 / 255.0));
    context.fillRect({0, 0, size.width, size.height});
}

} // namespace imagegen::onsite
