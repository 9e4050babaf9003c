/*
 * Paints the station page's icons and buttons from fractions of the requested size, with minimum
 * line widths that keep small images legible. The wind, forecast and tides icons first call
 * strokeIconFrame and then draw inside the frame with the stroke settings it leaves on the
 * context. The two add buttons draw their symbol first and finish with drawPlusBadge, which
 * changes the stroke colour, width and cap without restoring them. Because the context carries
 * such state from one step to the next, the order of calls within a function matters.
 */
#include "tools/imagegen/StationDrawnImages.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"

namespace imagegen::station {

namespace {

// The divisor is written 255.0 because 230 / 255 in whole numbers would be 0; the result is about
// 0.9, a light grey.
const gfx::Color kStationIconColor = gfx::Color::withWhite(230 / 255.0);

// The frame spans 0.08 to 0.92 in both directions. The stroke colour and width set here stay in
// force for what the caller draws next.
void strokeIconFrame(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(kStationIconColor);
    context.setLineWidth(std::max(1.0, size.width * 0.06));
    context.strokeRoundedRect({size.width * 0.08, size.height * 0.08, size.width * 0.84, size.height * 0.84},
                              size.width * 0.15);
}

// A small plus at the lower right of a navigation-bar button.
void drawPlusBadge(gfx::DrawingContext& context, gfx::Size size) {
    const double centerX = size.width * 0.78;
    const double centerY = size.height * 0.74;
    // Both bars take their length from the width, so the plus keeps equal arms in an image that is
    // not square. At a width of 100 the horizontal bar runs from 64 to 92.
    const double arm = size.width * 0.14;
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(std::max(1.5, size.width * 0.08));
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({centerX - arm, centerY}, {centerX + arm, centerY});
    context.strokeLine({centerX, centerY - arm}, {centerX, centerY + arm});
}

} // namespace

// A line that rises and falls, as the wind graph does.
void drawContainerWind(gfx::DrawingContext& context, gfx::Size size) {
    strokeIconFrame(context, size);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    const double left = size.width * 0.2;
    const double span = size.width * 0.6;
    // Fractions of the height measured from the top, so a smaller number is a higher point: the
    // line ends at its peak, 0.25.
    const double heights[] = {0.65, 0.45, 0.55, 0.3, 0.4, 0.25};
    for (int i = 0; i < 6; ++i) {
        // Six points share five gaps, hence the division by 5; span is a double, so nothing is
        // truncated. At a width of 100 the x values are 20, 32, 44, 56, 68 and 80.
        const gfx::Point point{left + span * i / 5, size.height * heights[i]};
        if (i == 0) {
            context.moveTo(point);
        } else {
            context.lineTo(point);
        }
    }
    context.strokePath();
}

// A table of rows and columns.
void drawContainerForecast(gfx::DrawingContext& context, gfx::Size size) {
    strokeIconFrame(context, size);
    // Thinner than the frame, and set after it because strokeIconFrame sets its own width.
    context.setLineWidth(std::max(1.0, size.width * 0.04));
    // Only the inner lines are drawn, since the frame supplies the outer edges: three lines at
    // 0.29, 0.5 and 0.71 make four rows, and two below at 0.36 and 0.64 make three columns.
    for (int line = 1; line < 4; ++line) {
        const double y = size.height * (0.08 + 0.84 * line / 4);
        context.strokeLine({size.width * 0.08, y}, {size.width * 0.92, y});
    }
    for (int column = 1; column < 3; ++column) {
        const double x = size.width * (0.08 + 0.84 * column / 3);
        context.strokeLine({x, size.height * 0.08}, {x, size.height * 0.92});
    }
}

// Two waves.
void drawContainerTides(gfx::DrawingContext& context, gfx::Size size) {
    strokeIconFrame(context, size);
    for (const double level : {0.42, 0.62}) {
        context.beginPath();
        context.moveTo({size.width * 0.18, size.height * level});
        // The first control point lies above the level and the second below it, giving a crest and
        // then a trough. The next curve leaves x 0.6 in nearly the direction this one arrives,
        // rising 0.1 over 0.12 after 0.12 over 0.15, so the join looks smooth.
        context.curveTo({size.width * 0.35, size.height * (level - 0.12)},
                        {size.width * 0.45, size.height * (level + 0.12)},
                        {size.width * 0.6, size.height * level});
        context.quadCurveTo({size.width * 0.72, size.height * (level - 0.1)},
                            {size.width * 0.82, size.height * level});
        context.strokePath();
    }
}

// An "i" in a ring.
void drawContainerMetadata(gfx::DrawingContext& context, gfx::Size size) {
    // This icon has a ring instead of the shared frame, so it sets its own colours: stroke for the
    // ring, fill for the letter.
    context.setStrokeColor(kStationIconColor);
    context.setFillColor(kStationIconColor);
    context.setLineWidth(std::max(1.0, size.width * 0.06));
    context.strokeEllipse({size.width * 0.1, size.height * 0.1, size.width * 0.8, size.height * 0.8});
    // The dot and the stem below are both 0.1 wide and start at 0.45, which centres them in the
    // ring; a gap from 0.36 to 0.42 separates them.
    context.fillEllipse({size.width * 0.45, size.height * 0.26, size.width * 0.1, size.height * 0.1});
    context.fillRect({size.width * 0.45, size.height * 0.42, size.width * 0.1, size.height * 0.32});
}

// The mark of a spot without a weather station: a dashed square.
void drawNowcastSquare(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::withRGB255(147, 165, 212));
    context.setLineWidth(std::max(1.5, size.width * 0.07));
    // A dash and a gap together take 0.2 of the width. In a square image the outline is 2.8 widths
    // long, exactly 14 repeats, so the pattern closes evenly where it began, and each side of 3.5
    // repeats ends within a dash, which keeps the corners drawn.
    context.setLineDash({size.width * 0.12, size.width * 0.08});
    context.strokeRect({size.width * 0.15, size.height * 0.15, size.width * 0.7, size.height * 0.7});
}

// An arrow pointing down, the way the wind blows from the north; tinted by
// the page.
void drawForecastArrow(gfx::DrawingContext& context, gfx::Size size) {
    const double mid = size.width / 2;
    context.setFillColor(gfx::Color::whiteColor());
    context.beginPath();
    // The outline starts at the tip and goes round through the right wing, the shaft and the left
    // wing. The wings reach 0.3 to either side of the middle and the shaft 0.1; tip and tail are
    // both 0.08 from the edges.
    context.moveTo({mid, size.height * 0.92});
    context.lineTo({mid + size.width * 0.3, size.height * 0.5});
    context.lineTo({mid + size.width * 0.1, size.height * 0.5});
    context.lineTo({mid + size.width * 0.1, size.height * 0.08});
    context.lineTo({mid - size.width * 0.1, size.height * 0.08});
    context.lineTo({mid - size.width * 0.1, size.height * 0.5});
    context.lineTo({mid - size.width * 0.3, size.height * 0.5});
    context.closePath();
    context.fillPath();
}

// A bell with a plus.
void drawAlertAddButton(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::whiteColor());
    context.beginPath();
    // The bell is symmetric about x 0.45, left of the middle, to leave room for the badge. Closing
    // the path draws its straight lower rim.
    context.moveTo({size.width * 0.2, size.height * 0.66});
    context.curveTo({size.width * 0.28, size.height * 0.55}, {size.width * 0.22, size.height * 0.18},
                    {size.width * 0.45, size.height * 0.18});
    context.curveTo({size.width * 0.68, size.height * 0.18}, {size.width * 0.62, size.height * 0.55},
                    {size.width * 0.7, size.height * 0.66});
    context.closePath();
    context.fillPath();
    // The clapper is centred on the same 0.45 and starts 0.02 below the rim, so it shows as a
    // separate shape.
    context.fillEllipse({size.width * 0.39, size.height * 0.68, size.width * 0.12, size.height * 0.12});
    drawPlusBadge(context, size);
}

// A star outline with a plus.
void drawFavoriteAddButton(gfx::DrawingContext& context, gfx::Size size) {
    // Shifted left and up so that the plus has room at the lower right. In a 100 x 100 image the
    // outer radius is 36, the inner 15.12, and the top point lies at (45, 11).
    const double centerX = size.width * 0.45;
    const double centerY = size.height * 0.47;
    const double outer = std::min(size.width, size.height) * 0.36;
    const double inner = outer * 0.42;
    context.beginPath();
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const gfx::Point corner{centerX + radius * std::cos(angle), centerY + radius * std::sin(angle)};
        if (point == 0) {
            context.moveTo(corner);
        } else {
            context.lineTo(corner);
        }
    }
    context.closePath();
    context.setStrokeColor(gfx::Color::withRGB255(255, 204, 0));
    context.setLineWidth(std::max(1.5, size.width * 0.06));
    context.setLineJoin(gfx::LineJoin::Round);
    // The star has to be stroked before the badge is drawn, as the badge switches the stroke to
    // white and sets its own width.
    context.strokePath();
    drawPlusBadge(context, size);
}

} // namespace imagegen::station
