/*
 * Draws bell icons into a drawing context at whatever size it is given. Each public function gets
 * a centred square from alertIconSquare, has fillAlertBell paint the bell in it or in a part of
 * it, and then strokes its own marks, if it has any. Positions are fractions of the square's side,
 * so the shapes keep their proportions in icons that are not square.
 */
#include "tools/imagegen/AlertImages.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"

namespace imagegen::alerts {

namespace {

// A bell centred in a square of `side` at (x, y).
void fillAlertBell(gfx::DrawingContext& context, double x, double y, double side, const gfx::Color& color) {
    context.setFillColor(color);
    // The two curves mirror each other about the middle of the square (0.12 and 0.88, 0.18 and
    // 0.82), so a change to one needs the same change in the other. Closing the path draws the
    // flat rim at 0.74, and the clapper starts just below it at 0.76.
    context.beginPath();
    context.moveTo({x + side * 0.12, y + side * 0.74});
    context.curveTo({x + side * 0.24, y + side * 0.6}, {x + side * 0.18, y + side * 0.14},
                    {x + side * 0.5, y + side * 0.14});
    context.curveTo({x + side * 0.82, y + side * 0.14}, {x + side * 0.76, y + side * 0.6},
                    {x + side * 0.88, y + side * 0.74});
    context.closePath();
    context.fillPath();
    context.fillEllipse({x + side * 0.42, y + side * 0.76, side * 0.16, side * 0.14});
}

// The square the bell of an icon of `size` takes: as high as the icon, centred.
void alertIconSquare(gfx::Size size, double& x, double& y, double& side) {
    // A 35 by 32 icon gives a side of 32 at x 1.5, y 0.
    side = std::min(size.width, size.height);
    x = (size.width - side) / 2;
    y = (size.height - side) / 2;
}

} // namespace

void drawAlertEnabledActiveIcon(gfx::DrawingContext& context, gfx::Size size) {
    double x = 0, y = 0, side = 0;
    alertIconSquare(size, x, y, side);
    fillAlertBell(context, x, y, side, gfx::Color::withRGB255(102, 204, 51));
    context.setStrokeColor(gfx::Color::withRGB255(102, 204, 51));
    // The floor of one point keeps the rays visible in small icons; at a side of 32 the width is
    // 1.92.
    context.setLineWidth(std::max(1.0, side * 0.06));
    context.setLineCap(gfx::LineCap::Round);
    for (double sign : {-1.0, 1.0}) {
        const double centerX = x + side * 0.5;
        context.strokeLine({centerX + sign * side * 0.44, y + side * 0.2},
                           {centerX + sign * side * 0.5, y + side * 0.1});
        context.strokeLine({centerX + sign * side * 0.46, y + side * 0.42},
                           {centerX + sign * side * 0.56, y + side * 0.42});
    }
}

void drawAlertEnabledInactiveIcon(gfx::DrawingContext& context, gfx::Size size) {
    double x = 0, y = 0, side = 0;
    alertIconSquare(size, x, y, side);
    fillAlertBell(context, x, y, side, gfx::Color::withRGB255(193, 193, 193));
}

void drawAlertDisabledIcon(gfx::DrawingContext& context, gfx::Size size) {
    double x = 0, y = 0, side = 0;
    alertIconSquare(size, x, y, side);
    fillAlertBell(context, x, y, side, gfx::Color::withRGB255(90, 90, 90));
    context.setStrokeColor(gfx::Color::withRGB255(204, 51, 51));
    context.setLineWidth(std::max(1.5, side * 0.08));
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({x + side * 0.12, y + side * 0.12}, {x + side * 0.88, y + side * 0.88});
}

void drawMenuConfigAlert(gfx::DrawingContext& context, gfx::Size size) {
    double x = 0, y = 0, side = 0;
    alertIconSquare(size, x, y, side);
    // The smaller bell keeps to the upper left, which leaves room for the gear.
    fillAlertBell(context, x, y + side * 0.05, side * 0.75, gfx::Color::withRGB255(180, 180, 180));
    // A small gear at the lower right.
    const gfx::Point center{x + side * 0.75, y + side * 0.72};
    const double radius = side * 0.16;
    context.setStrokeColor(gfx::Color::withRGB255(180, 180, 180));
    context.setLineWidth(std::max(1.0, side * 0.07));
    // Eight short strokes, 45 degrees apart, run outwards from the ring to 1.45 times its radius.
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * M_PI / 4;
        context.strokeLine(
            {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)},
            {center.x + radius * 1.45 * std::cos(angle), center.y + radius * 1.45 * std::sin(angle)});
    }
    context.strokeEllipse({center.x - radius, center.y - radius, radius * 2, radius * 2});
}

} // namespace imagegen::alerts
