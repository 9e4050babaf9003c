/*
 * Draws the side menu's row icons, its header pictures and the home screen's art, and lists them
 * in a table of name, size and draw function. Most row icons set a shared light pen and then
 * stroke or fill shapes placed by fractions of the given size, with dots and some corners in fixed
 * points. The gear is one helper in two colours, for the header and for the settings row. The home
 * pictures choose their own colours and do not use the pen. Shapes painted later lie over earlier
 * ones, so the order of the calls matters where they overlap.
 */
#include "tools/imagegen/MenuImages.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"

namespace imagegen {

namespace {

// Row icons are light line drawings on the dark rows, a little brighter than
// the row text.
gfx::Color menuIconColor() {
    // The ".0" matters: 225 / 255 in whole numbers is 0, which would give black icons on dark
    // rows.
    return gfx::Color::withWhite(225 / 255.0);
}

// Sets stroke and fill to the same grey, so lines and dots match. An icon that needs a second line
// width sets it after this call, as the page and the radar do.
void menuIconPen(gfx::DrawingContext& context, double width = 2) {
    context.setStrokeColor(menuIconColor());
    context.setFillColor(menuIconColor());
    context.setLineWidth(width);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
}

// Eight teeth around a ring, the hole left clear.
void drawMenuGear(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& color) {
    const gfx::Point center{size.width / 2, size.height / 2};
    const double radius = std::min(size.width, size.height) / 2;
    const double body = radius * 0.62;
    // At 24 points the radius is 12, the body 7.44, the hole 3.12, the teeth reach 10.8 and are
    // 3.84 wide.
    const double hole = radius * 0.26;
    const double reach = radius * 0.9;
    context.setStrokeColor(color);
    context.setLineWidth(radius * 0.32);
    // Flat ends stop the teeth at their reach. Round ones would add half the line width, 1.92 at
    // 24 points, and push them past the image's edge: 10.8 + 1.92 = 12.72 against 12.
    context.setLineCap(gfx::LineCap::Butt);
    constexpr int kMenuGearTeeth = 8;
    for (int i = 0; i < kMenuGearTeeth; ++i) {
        const double angle = i * 2 * M_PI / kMenuGearTeeth;
        // The teeth start inside the body, so the disc painted next covers their roots and no gap
        // shows. They also start outside the hole, 5.95 against 3.12 at 24 points, and so leave it
        // clear. The overlap goes unseen because the colours used are opaque.
        const double from = body * 0.8;
        context.strokeLine({center.x + std::cos(angle) * from, center.y + std::sin(angle) * from},
                           {center.x + std::cos(angle) * reach, center.y + std::sin(angle) * reach});
    }
    context.setFillColor(color);
    context.beginPath();
    context.addEllipse({center.x - body, center.y - body, body * 2, body * 2});
    context.addEllipse({center.x - hole, center.y - hole, hole * 2, hole * 2});
    // With the even-odd rule a point inside both circles counts twice and stays unpainted,
    // whichever way the circles run. This makes the hole truly transparent instead of painted in a
    // background colour.
    context.fillPath(gfx::FillRule::EvenOdd);
}

// The side menu's picture of a user without one of their own: a light head
// and shoulders on a dark grey square.
void drawUserSelected(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::withRGB255(70, 76, 84));
    context.fillRect({0, 0, size.width, size.height});
    context.setFillColor(gfx::Color::withRGB255(205, 210, 216));
    const double head = size.width * 0.36;
    context.fillEllipse({(size.width - head) / 2, size.height * 0.16, head, head});
    const double shoulders = size.width * 0.7;
    // The ellipse ends at 0.6 + 0.7 = 1.3 of the height, and the image's edge cuts it off there.
    // At 30 points only its upper 12 of 21 points show, which makes it read as shoulders.
    context.fillEllipse({(size.width - shoulders) / 2, size.height * 0.6, shoulders, size.height * 0.7});
}

// The side menu header's settings button: a white gear.
void drawGearSelected(gfx::DrawingContext& context, gfx::Size size) {
    drawMenuGear(context, size, gfx::Color::whiteColor());
}

void drawMenuSearch(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context, 2.5);
    const double lens = size.width * 0.5;
    context.strokeEllipse({size.width * 0.15, size.height * 0.15, lens, lens});
    // The handle starts on the lens's rim: at 24 points the lens has its centre at 9.6 and a
    // radius of 6, so the rim at 45 degrees is at about 13.84 and the handle starts at 13.92.
    context.strokeLine({size.width * 0.58, size.height * 0.58}, {size.width * 0.85, size.height * 0.85});
}

// The wind list: three rows, each a dot and a line.
void drawMenuLead(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    for (const double y : {0.25, 0.5, 0.75}) {
        // Half the dot's 3 points is taken off, so that it is centred on the same height as its
        // line.
        context.fillEllipse({size.width * 0.12, size.height * y - 1.5, 3, 3});
        context.strokeLine({size.width * 0.35, size.height * y}, {size.width * 0.88, size.height * y});
    }
}

// The wind map: an arrow blowing to the upper right.
void drawMenuArrow(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context, 2.5);
    context.strokeLine({size.width * 0.2, size.height * 0.8}, {size.width * 0.78, size.height * 0.22});
    // The head is an open corner, two lines that meet at the upper right. The shaft stops just
    // short of that corner, and the thick lines run together there.
    context.beginPath();
    context.moveTo({size.width * 0.42, size.height * 0.2});
    context.lineTo({size.width * 0.8, size.height * 0.2});
    context.lineTo({size.width * 0.8, size.height * 0.58});
    context.strokePath();
}

// The favourites: a five-pointed star.
void drawMenuFav(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context, 1.5);
    const double cx = size.width / 2;
    // Set below the middle because the star reaches further up than down. At 24 points the centre
    // is at 12.72, the top at 1.92 and the lower tips at about 21.46; centred at 12 the margins
    // would be 1.2 and 3.26.
    const double cy = size.height * 0.53;
    const double outer = size.width * 0.45;
    const double inner = outer * 0.42;
    context.beginPath();
    for (int i = 0; i < 10; ++i) {
        // Tips and inner corners take turns every 36 degrees, starting straight up.
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const gfx::Point point{cx + std::cos(angle) * radius, cy + std::sin(angle) * radius};
        if (i == 0) {
            context.moveTo(point);
        } else {
            context.lineTo(point);
        }
    }
    context.closePath();
    context.strokePath();
}

// The forecasters' briefings: a page with lines of text.
void drawMenuOpForecast(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    context.strokeRoundedRect({size.width * 0.2, size.height * 0.1, size.width * 0.6, size.height * 0.8}, 2);
    // The text lines are thinner than the page's edge, so this has to come after the page is
    // stroked.
    context.setLineWidth(1.5);
    for (const double y : {0.32, 0.5, 0.68}) {
        context.strokeLine({size.width * 0.33, size.height * y}, {size.width * 0.67, size.height * y});
    }
}

// The community pages: a speech bubble.
void drawMenuComm(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    context.strokeRoundedRect({size.width * 0.1, size.height * 0.15, size.width * 0.8, size.height * 0.5}, 4);
    // The tail starts and ends on the bubble's bottom edge, 0.15 + 0.5 = 0.65 of the height, and
    // needs no line of its own there.
    context.beginPath();
    context.moveTo({size.width * 0.3, size.height * 0.65});
    context.lineTo({size.width * 0.25, size.height * 0.88});
    context.lineTo({size.width * 0.5, size.height * 0.65});
    context.strokePath();
}

// The alerts: a warning triangle with its mark.
void drawMenuAlert(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    context.beginPath();
    context.moveTo({size.width / 2, size.height * 0.12});
    context.lineTo({size.width * 0.9, size.height * 0.85});
    context.lineTo({size.width * 0.1, size.height * 0.85});
    context.closePath();
    context.strokePath();
    context.strokeLine({size.width / 2, size.height * 0.4}, {size.width / 2, size.height * 0.6});
    // At 24 points the bar above ends at 15.4 with its round cap and the dot begins at 15.6, so a
    // longer bar or a larger dot would join the two.
    context.fillEllipse({size.width / 2 - 1.2, size.height * 0.7 - 1.2, 2.4, 2.4});
}

void drawMenuSettings(gfx::DrawingContext& context, gfx::Size size) {
    drawMenuGear(context, size, menuIconColor());
}

// The nowcast map: a target of rings around a point.
void drawMenuNowcast(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context, 1.5);
    // Here r is a share of the image's side: at 24 points the rings are 19.2 and 11.52 across. In
    // an oblong image they would become ellipses, while the dot stays round.
    for (const double r : {0.4, 0.24}) {
        context.strokeEllipse(
            {size.width * (0.5 - r), size.height * (0.5 - r), size.width * r * 2, size.height * r * 2});
    }
    context.fillEllipse({size.width / 2 - 2, size.height / 2 - 2, 4, 4});
}

// The forecast map: three streaks of wind.
void drawMenuWind(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    // The streaks differ in length and start, with the longest in the middle, so that they look
    // like moving air and not like a list or menu symbol.
    context.strokeLine({size.width * 0.12, size.height * 0.3}, {size.width * 0.75, size.height * 0.3});
    context.strokeLine({size.width * 0.12, size.height * 0.5}, {size.width * 0.88, size.height * 0.5});
    context.strokeLine({size.width * 0.25, size.height * 0.7}, {size.width * 0.7, size.height * 0.7});
}

// The onsite reports: a map pin.
void drawMenuOnsite(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    const double cx = size.width / 2;
    const double top = size.height * 0.38;
    const double radius = size.width * 0.26;
    context.beginPath();
    // The arc runs clockwise over the top from 153 to 387 degrees, which is 27 degrees past a full
    // turn, and leaves the underside open. The line goes from its right end to the pin's tip and
    // closePath draws the left side. At 24 points the sides start at about y 11.95 and meet at
    // 21.6.
    context.addArc({cx, top}, radius, M_PI * 0.85, M_PI * 2.15, true);
    context.lineTo({cx, size.height * 0.9});
    context.closePath();
    context.strokePath();
    context.fillEllipse({cx - 2.5, top - 2.5, 5, 5});
}

// The radar: rings with a sweeping beam.
void drawMenuRadar(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context, 1.5);
    const gfx::Point center{size.width / 2, size.height / 2};
    context.strokeEllipse({size.width * 0.1, size.height * 0.1, size.width * 0.8, size.height * 0.8});
    context.strokeEllipse({size.width * 0.3, size.height * 0.3, size.width * 0.4, size.height * 0.4});
    context.setLineWidth(2);
    // The beam ends slightly beyond the outer ring: at 24 points it is about 10.2 long and the
    // ring's radius is 9.6.
    context.strokeLine(center, {size.width * 0.8, size.height * 0.2});
}

// The satellite: a cloud.
void drawMenuSatellite(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    // Three overlapping ellipses in one opaque colour merge into a single shape without seams. Of
    // the pen only the fill colour is used.
    context.fillEllipse({size.width * 0.1, size.height * 0.45, size.width * 0.4, size.height * 0.32});
    context.fillEllipse({size.width * 0.28, size.height * 0.25, size.width * 0.42, size.height * 0.45});
    context.fillEllipse({size.width * 0.5, size.height * 0.42, size.width * 0.4, size.height * 0.35});
}

// The sea surface temperatures: a thermometer.
void drawMenuSst(gfx::DrawingContext& context, gfx::Size size) {
    menuIconPen(context);
    const double cx = size.width / 2;
    // The corner radius is half the tube's width, which makes both ends half circles.
    context.strokeRoundedRect(
        {cx - size.width * 0.1, size.height * 0.1, size.width * 0.2, size.height * 0.55}, size.width * 0.1);
    // Both sides come from the width, so the bulb stays round. It begins at 0.6 of the height,
    // above the tube's end at 0.65, and covers that end.
    context.fillEllipse({cx - size.width * 0.17, size.height * 0.6, size.width * 0.34, size.width * 0.34});
    context.strokeLine({cx, size.height * 0.35}, {cx, size.height * 0.65});
}

// The home screen's "Use my location" mark: a black navigation arrow.
void drawHomeLocButton(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::blackColor());
    context.beginPath();
    context.moveTo({size.width * 0.9, size.height * 0.1});
    context.lineTo({size.width * 0.55, size.height * 0.9});
    // The inner corner that notches the arrow's tail.
    context.lineTo({size.width * 0.45, size.height * 0.55});
    context.lineTo({size.width * 0.1, size.height * 0.45});
    context.closePath();
    context.fillPath();
}

// The home screen's background: a pale sky over a light sea, so that the
// screen's black texts and lines read on it.
void drawHomeBackground(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Gradient sky({gfx::Color::withRGB255(176, 216, 240), gfx::Color::withRGB255(232, 244, 250)});
    // The horizon lies at 0.62 of the height, y 352.16 of 568. Each part is clipped to its own
    // side of it, and restore lifts the sky's clip before the sea is drawn. The sea's share of
    // 0.38 has to make up 1 with the sky's 0.62, or a strip would stay unpainted or reach past the
    // edge.
    context.save();
    context.clipToRect({0, 0, size.width, size.height * 0.62});
    context.drawLinearGradient(sky, {0, 0}, {0, size.height * 0.62});
    context.restore();
    const gfx::Gradient sea({gfx::Color::withRGB255(150, 205, 222), gfx::Color::withRGB255(96, 170, 200)});
    context.save();
    context.clipToRect({0, size.height * 0.62, size.width, size.height * 0.38});
    context.drawLinearGradient(sea, {0, size.height * 0.62}, {0, size.height});
    context.restore();
}

// The home screen's mark: a sail over three streaks of wind.
void drawHomeLogo(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Color navy = gfx::Color::withRGB255(20, 60, 110);
    context.setFillColor(navy);
    context.beginPath();
    // At 160 by 80 the sail's straight edge is at x 80 and the mast at 73.6, which leaves a gap
    // between them.
    context.moveTo({size.width * 0.5, size.height * 0.05});
    context.lineTo({size.width * 0.68, size.height * 0.62});
    context.lineTo({size.width * 0.5, size.height * 0.62});
    context.closePath();
    context.fillPath();
    context.setStrokeColor(navy);
    context.setLineWidth(3);
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({size.width * 0.46, size.height * 0.05}, {size.width * 0.46, size.height * 0.7});
    context.strokeLine({size.width * 0.3, size.height * 0.72}, {size.width * 0.72, size.height * 0.72});
    // Only the colour changes: the three streaks left of the mast and the water line below keep
    // the width of 3 and the round ends set for the mast.
    context.setStrokeColor(gfx::Color::withRGB255(30, 120, 190));
    context.strokeLine({size.width * 0.08, size.height * 0.3}, {size.width * 0.36, size.height * 0.3});
    context.strokeLine({size.width * 0.04, size.height * 0.45}, {size.width * 0.38, size.height * 0.45});
    context.strokeLine({size.width * 0.12, size.height * 0.6}, {size.width * 0.36, size.height * 0.6});
    context.strokeLine({size.width * 0.18, size.height * 0.9}, {size.width * 0.82, size.height * 0.9});
}

} // namespace

// Made on the first call and kept until the program ends, so callers may hold the reference. The
// names are used for the files as they stand, hyphens and underscores included, so renaming an
// entry renames its files.
const std::vector<DrawnImage>& menuImages() {
    static const std::vector<DrawnImage> images{
        {"user-selected", {30, 30}, drawUserSelected},
        {"gear-selected", {30, 30}, drawGearSelected},
        {"menu_search", {24, 24}, drawMenuSearch},
        {"menu_lead", {24, 24}, drawMenuLead},
        {"menu_arrow", {24, 24}, drawMenuArrow},
        {"menu_fav", {24, 24}, drawMenuFav},
        {"menu_op_forecast", {24, 24}, drawMenuOpForecast},
        {"menu_comm", {24, 24}, drawMenuComm},
        {"menu_alert", {24, 24}, drawMenuAlert},
        {"menu_settings", {24, 24}, drawMenuSettings},
        {"menu_nowcast", {24, 24}, drawMenuNowcast},
        {"menu_wind", {24, 24}, drawMenuWind},
        {"menu_onsite", {24, 24}, drawMenuOnsite},
        {"menu_radar", {24, 24}, drawMenuRadar},
        {"menu_satellite", {24, 24}, drawMenuSatellite},
        {"menu_sst", {24, 24}, drawMenuSst},
        {"home-loc-btn", {20, 20}, drawHomeLocButton},
        {"home-bg", {320, 568}, drawHomeBackground},
        {"home-logo", {160, 80}, drawHomeLogo},
    };
    return images;
}

} // namespace imagegen
