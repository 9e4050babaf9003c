/*
 * Draws the map screen's symbols and bar icons as vector shapes and lists them in one table, where
 * an entry ties a name and a size to a draw function. The marker functions mostly pick a fill
 * colour and hand over to a shared helper for the arrow, the dot or the square. The line icons
 * first set a common white pen and then place their points, largely as fractions of the given
 * size, with y growing downwards. The draw functions share only constants, so each sets the
 * colours and line widths it needs, itself or through a helper, before it paints.
 */
#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "tools/imagegen/MapImages.h"

namespace imagegen {

namespace {

const gfx::Color kMarkerGold = gfx::Color::withRGB255(210, 180, 0);
const gfx::Color kMarkerWhite = gfx::Color::withRGB255(250, 250, 250);
// Partly see-through: a stroke lies half inside and half outside its edge, so the fill shows
// through its inner half and the map through its outer half.
const gfx::Color kMarkerOutline = gfx::Color::withRGB255(20, 20, 20, 0.85);
const gfx::Color kMarkerDownGrey = gfx::Color::withRGB255(150, 150, 150);
const gfx::Color kBarIconWhite = gfx::Color::withRGB255(255, 255, 255);

// A wind arrow for 0 degrees: the wind comes from the north, so the arrow
// points south (down); the marker turns it by the direction. It fills most
// of the 30-point symbol so that it reads at a glance on the map.
void drawWindArrow(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& fill) {
    // At 30 by 30 the tip is at (15, 27.6), the barbs at (6, 13.5) and (24, 13.5), and the shaft
    // runs from x 12 to 18 with its end at y 2.4. The barbs sit a little higher than the points
    // where the shaft meets the head, which sweeps them back.
    const double mid = size.width / 2;
    const double h = size.height;
    context.beginPath();
    context.moveTo({mid, h * 0.92});
    context.lineTo({mid + size.width * 0.30, h * 0.45});
    context.lineTo({mid + size.width * 0.10, h * 0.50});
    context.lineTo({mid + size.width * 0.10, h * 0.08});
    context.lineTo({mid - size.width * 0.10, h * 0.08});
    context.lineTo({mid - size.width * 0.10, h * 0.50});
    context.lineTo({mid - size.width * 0.30, h * 0.45});
    context.closePath();
    context.setFillColor(fill);
    context.fillPath();
    // The outline is built a second time so that the stroke does not depend on the path outliving
    // fillPath. Both point lists must stay the same, or the dark edge would part from the fill.
    context.beginPath();
    context.moveTo({mid, h * 0.92});
    context.lineTo({mid + size.width * 0.30, h * 0.45});
    context.lineTo({mid + size.width * 0.10, h * 0.50});
    context.lineTo({mid + size.width * 0.10, h * 0.08});
    context.lineTo({mid - size.width * 0.10, h * 0.08});
    context.lineTo({mid - size.width * 0.10, h * 0.50});
    context.lineTo({mid - size.width * 0.30, h * 0.45});
    context.closePath();
    context.setStrokeColor(kMarkerOutline);
    context.setLineWidth(1.2);
    context.setLineJoin(gfx::LineJoin::Round);
    context.strokePath();
}

// Paints a centred disc and then its outline, so that the line lies over the edge of the fill. The
// smaller side sets the radius, which keeps the disc round in an oblong image: at 30 by 30 the
// radius is 6.6 and the disc spans 8.4 to 21.6.
void drawDot(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& fill) {
    const double radius = std::min(size.width, size.height) * 0.22;
    const gfx::Rect disc(size.width / 2 - radius, size.height / 2 - radius, radius * 2, radius * 2);
    context.setFillColor(fill);
    context.fillEllipse(disc);
    context.setStrokeColor(kMarkerOutline);
    context.setLineWidth(1.2);
    context.strokeEllipse(disc);
}

// The small square of a spot whose layer is off: it still marks the place.
void drawSquare(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& fill) {
    // At 30 by 30 the side is 9, from 10.5 to 19.5, so the square is clearly smaller than the
    // 13.2-point dot.
    const double side = std::min(size.width, size.height) * 0.3;
    const gfx::Rect square(size.width / 2 - side / 2, size.height / 2 - side / 2, side, side);
    context.setFillColor(fill);
    context.fillRect(square);
    context.setStrokeColor(kMarkerOutline);
    context.setLineWidth(1);
    context.strokeRect(square);
}

void drawMapArrowStandard(gfx::DrawingContext& context, gfx::Size size) {
    drawWindArrow(context, size, kMarkerWhite);
}

void drawMapArrowPremium(gfx::DrawingContext& context, gfx::Size size) {
    drawWindArrow(context, size, kMarkerGold);
}

// A station that is down: a grey disc with a red bar across it.
void drawMapArrowDown(gfx::DrawingContext& context, gfx::Size size) {
    drawDot(context, size, kMarkerDownGrey);
    // At 30 by 30 the reach is 6, so the bar runs from (9, 21) up to (21, 9). Each half is about
    // 8.5 long, more than the disc's radius of 6.6, and so the bar sticks out at both ends. It has
    // to be drawn after the disc, which would otherwise cover its middle.
    const double reach = std::min(size.width, size.height) * 0.2;
    context.setStrokeColor(gfx::Color::withRGB255(220, 40, 40));
    context.setLineWidth(2.5);
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({size.width / 2 - reach, size.height / 2 + reach},
                       {size.width / 2 + reach, size.height / 2 - reach});
}

void drawMapDotPremium(gfx::DrawingContext& context, gfx::Size size) {
    drawDot(context, size, kMarkerGold);
}

void drawMapDotPdd(gfx::DrawingContext& context, gfx::Size size) {
    drawDot(context, size, kMarkerWhite);
}

void drawMapDotPddLate(gfx::DrawingContext& context, gfx::Size size) {
    // A grey between the marker white (250) and the grey of a station that is down (150), so the
    // three dots can be told apart.
    drawDot(context, size, gfx::Color::withRGB255(190, 190, 190));
}

void drawTlSquare(gfx::DrawingContext& context, gfx::Size size) {
    drawSquare(context, size, kMarkerGold);
}

void drawWsSquare(gfx::DrawingContext& context, gfx::Size size) {
    drawSquare(context, size, kMarkerWhite);
}

// The dark plate behind a marker's wind number, with a notch towards the
// symbol on its left.
void drawMapArrowOutlet(gfx::DrawingContext& context, gfx::Size size) {
    // The body starts at x 3 and leaves the strip to its left to the notch, whose point touches x
    // 0. The notch also spans 3 points above and below the middle: at height 15 it takes y 4.5 to
    // 10.5, between the corners that end at 3.5 and begin at 11.5. Below a height of 13 it would
    // run into the rounded corners.
    const double notch = 3;
    const double radius = 3;
    const double left = notch;
    const double right = size.width - 0.5;
    const double top = 0.5;
    const double bottom = size.height - 0.5;
    // The outline runs clockwise from the top left. With y downwards, -90 degrees is the top of a
    // corner's circle, 0 its right, 90 its bottom and 180 its left, so each arc begins where the
    // line before it ends.
    context.beginPath();
    context.moveTo({left + radius, top});
    context.lineTo({right - radius, top});
    context.addArc({right - radius, top + radius}, radius, -M_PI / 2, 0, true);
    context.lineTo({right, bottom - radius});
    context.addArc({right - radius, bottom - radius}, radius, 0, M_PI / 2, true);
    context.lineTo({left + radius, bottom});
    context.addArc({left + radius, bottom - radius}, radius, M_PI / 2, M_PI, true);
    context.lineTo({left, size.height / 2 + notch});
    context.lineTo({0, size.height / 2});
    context.lineTo({left, size.height / 2 - notch});
    context.lineTo({left, top + radius});
    context.addArc({left + radius, top + radius}, radius, M_PI, M_PI * 3 / 2, true);
    context.closePath();
    context.setFillColor(gfx::Color::withRGB255(25, 30, 40, 0.8));
    context.fillPath();
}

// Bar button icons: white line drawings on a clear ground.
void prepareIconStroke(gfx::DrawingContext& context, double width) {
    context.setStrokeColor(kBarIconWhite);
    context.setFillColor(kBarIconWhite);
    context.setLineWidth(width);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
}

void drawMagnify(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 2.2);
    const double radius = size.width * 0.3;
    context.strokeEllipse({size.width * 0.12, size.height * 0.12, radius * 2, radius * 2});
    // The handle starts on the rim at its lower right. A point at 45 degrees lies about 1.71 radii
    // from the left and top of the circle's box, hence the 1.7: at 22 points the box starts at
    // 2.64, the radius is 6.6 and the handle starts at 13.86.
    context.strokeLine({size.width * 0.12 + radius * 1.7, size.height * 0.12 + radius * 1.7},
                       {size.width * 0.88, size.height * 0.88});
}

void drawLocateMe(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 2);
    context.beginPath();
    context.moveTo({size.width * 0.1, size.height * 0.45});
    context.lineTo({size.width * 0.9, size.height * 0.1});
    context.lineTo({size.width * 0.55, size.height * 0.9});
    // This inner corner lies near the middle and makes the notch in the arrow's tail; without it
    // the shape would be a plain triangle pointing to the upper right.
    context.lineTo({size.width * 0.48, size.height * 0.52});
    context.closePath();
    context.strokePath();
}

void drawContainersButton(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 1.8);
    for (int layer = 0; layer < 3; ++layer) {
        // The layers' centres lie at 0.3, 0.5 and 0.7 of the height and each reaches 0.15 up and
        // down, so neighbours overlap by a tenth of the height. They are only stroked, which
        // leaves the crossing lines visible.
        const double y = size.height * (0.3 + layer * 0.2);
        context.beginPath();
        context.moveTo({size.width * 0.1, y});
        context.lineTo({size.width * 0.5, y - size.height * 0.15});
        context.lineTo({size.width * 0.9, y});
        context.lineTo({size.width * 0.5, y + size.height * 0.15});
        context.closePath();
        context.strokePath();
    }
}

// Leaves a closed star as the current path and paints nothing: the caller sets the colours before
// and strokes or fills after. Both star buttons use it, so the empty and the saved star keep the
// same outline.
void addBarStarPath(gfx::DrawingContext& context, gfx::Size size) {
    const double centerX = size.width / 2;
    // A five-pointed star reaches a full radius up but only about 0.81 of it down, so its centre
    // is moved down a little. At 22 points the centre is at y 11.88 and the radius is 9.9: the top
    // lies at 1.98 and the lower tips at 19.89, which leaves nearly equal margins.
    const double centerY = size.height / 2 + size.height * 0.04;
    const double outer = std::min(size.width, size.height) * 0.45;
    const double inner = outer * 0.42;
    context.beginPath();
    for (int point = 0; point < 10; ++point) {
        // Even steps are tips and odd ones the corners between them. Ten steps of 36 degrees from
        // straight up make the full turn, and closePath adds the last side.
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
}

void drawStar(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 1.8);
    addBarStarPath(context, size);
    context.strokePath();
}

// The star of a forecast the profile holds: the same star, filled in the
// yellow of the active profile's star.
void drawStarSaved(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Color yellow = gfx::Color::withRGB255(255, 204, 0);
    prepareIconStroke(context, 1.8);
    // Has to follow prepareIconStroke, which sets both colours to white.
    context.setStrokeColor(yellow);
    context.setFillColor(yellow);
    addBarStarPath(context, size);
    context.fillAndStrokePath();
}

void drawChat(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 1.8);
    context.strokeRoundedRect({size.width * 0.08, size.height * 0.12, size.width * 0.84, size.height * 0.58},
                              4);
    // The bubble's tail is left open at the top, where the bubble's bottom edge at 0.12 + 0.58 =
    // 0.7 of the height closes it. Move the bubble and these points must move too.
    context.beginPath();
    context.moveTo({size.width * 0.3, size.height * 0.7});
    context.lineTo({size.width * 0.25, size.height * 0.92});
    context.lineTo({size.width * 0.5, size.height * 0.7});
    context.strokePath();
}

void drawGears(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 2);
    const gfx::Point centre{size.width / 2, size.height / 2};
    const double outer = std::min(size.width, size.height) * 0.42;
    const double inner = outer * 0.62;
    // The teeth are eight spokes, 45 degrees apart, from the ring out to the outer radius. At 22
    // points they run from about 5.7 to 9.2, and the hub circle has a radius of about 2.3.
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * M_PI / 4;
        context.strokeLine({centre.x + inner * std::cos(angle), centre.y + inner * std::sin(angle)},
                           {centre.x + outer * std::cos(angle), centre.y + outer * std::sin(angle)});
    }
    context.strokeEllipse({centre.x - inner, centre.y - inner, inner * 2, inner * 2});
    context.strokeEllipse({centre.x - inner * 0.4, centre.y - inner * 0.4, inner * 0.8, inner * 0.8});
}

void drawRefreshIcon(gfx::DrawingContext& context, gfx::Size size) {
    prepareIconStroke(context, 2);
    const gfx::Point centre{size.width / 2, size.height / 2};
    const double radius = std::min(size.width, size.height) * 0.36;
    context.beginPath();
    // The arc goes clockwise from -63 to 261 degrees, a turn of 324, and leaves a gap of 36
    // degrees by the top for the arrowhead.
    context.addArc(centre, radius, -M_PI * 0.35, M_PI * 1.45, true);
    context.strokePath();
    // The arrowhead sits at the start of the arc, found from the same radius and angle, so a
    // change to the arc's start has to be made here too. Its arms are offsets in points and do not
    // grow with the image.
    const gfx::Point tip{centre.x + radius * std::cos(-M_PI * 0.35),
                         centre.y + radius * std::sin(-M_PI * 0.35)};
    context.beginPath();
    context.moveTo({tip.x + 4, tip.y - 5});
    context.lineTo({tip.x + 1.5, tip.y + 2});
    context.lineTo({tip.x - 5, tip.y - 1});
    context.strokePath();
}

// The loop player's button: a white triangle or two bars.
void drawPlay(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(kBarIconWhite);
    context.beginPath();
    context.moveTo({size.width * 0.25, size.height * 0.15});
    context.lineTo({size.width * 0.85, size.height * 0.5});
    context.lineTo({size.width * 0.25, size.height * 0.85});
    context.closePath();
    context.fillPath();
}

void drawPause(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(kBarIconWhite);
    // The bars leave 0.22 of the width free on either side and span the same 0.15 to 0.85 of the
    // height as the play triangle, so the symbol keeps its height when one replaces the other.
    context.fillRect({size.width * 0.22, size.height * 0.15, size.width * 0.2, size.height * 0.7});
    context.fillRect({size.width * 0.58, size.height * 0.15, size.width * 0.2, size.height * 0.7});
}

// The legend bar's close button: a white cross in a grey ring.
void drawCloseLegend(gfx::DrawingContext& context, gfx::Size size) {
    // The inset of 1 keeps the ring's line, which reaches 0.75 beyond its edge, inside the image.
    const gfx::Rect ring(1, 1, size.width - 2, size.height - 2);
    context.setFillColor(gfx::Color::withRGB255(60, 60, 60, 0.9));
    context.fillEllipse(ring);
    context.setStrokeColor(kBarIconWhite);
    context.setLineWidth(1.5);
    context.strokeEllipse(ring);
    // Taken from the width but used for y as well, so the cross is centred only in a square image.
    // At 18 points it spans 5.76 to 12.24.
    const double inset = size.width * 0.32;
    context.setLineCap(gfx::LineCap::Round);
    context.beginPath();
    context.moveTo({inset, inset});
    context.lineTo({size.width - inset, size.height - inset});
    context.moveTo({size.width - inset, inset});
    context.lineTo({inset, size.height - inset});
    context.strokePath();
}

} // namespace

// Builds the table on the first call and returns the same vector each time, so the reference stays
// valid until the program ends. The draw functions are local to this file and are reached through
// the table alone. A name becomes a file name and has to be unique, or one image would overwrite
// another.
const std::vector<DrawnImage>& mapImages() {
    static const std::vector<DrawnImage> images{
        {"map_arrow_standard", {30, 30}, drawMapArrowStandard},
        {"map_arrow_premium", {30, 30}, drawMapArrowPremium},
        {"map_arrow_down", {30, 30}, drawMapArrowDown},
        {"map_dot_premium", {30, 30}, drawMapDotPremium},
        {"map_dot_pdd", {30, 30}, drawMapDotPdd},
        {"map_dot_pdd_late", {30, 30}, drawMapDotPddLate},
        {"tl_square", {30, 30}, drawTlSquare},
        {"ws_square", {30, 30}, drawWsSquare},
        {"map_arrow_outlet", {27, 15}, drawMapArrowOutlet},
        {"magnify", {22, 22}, drawMagnify},
        {"locateme", {22, 22}, drawLocateMe},
        {"containers_button", {22, 22}, drawContainersButton},
        {"star", {22, 22}, drawStar},
        {"star_saved", {22, 22}, drawStarSaved},
        {"chat", {22, 22}, drawChat},
        {"nav_button_gears", {22, 22}, drawGears},
        {"refresh_ico", {22, 22}, drawRefreshIcon},
        {"play", {20, 20}, drawPlay},
        {"pause", {20, 20}, drawPause},
        {"close_legend", {18, 18}, drawCloseLegend},
    };
    return images;
}

} // namespace imagegen
