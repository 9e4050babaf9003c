/*
 * Draws the images listed in the table that profileImages returns, where a name and a size stand
 * beside the function that paints them. The functions work in fractions of the size they are
 * given, apart from a few fixed line widths and the map's two-unit folds. The stars share
 * addProfileStarPath, which only builds a path, so its caller has to fill or stroke it afterwards.
 * The drawing functions are local to this file, and the table is the way to reach them.
 */
#include "tools/imagegen/ProfileImages.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"

namespace imagegen {

namespace {

// Ten corners, 36 degrees apart, alternate between the outer radius and 0.42 of it. The angle
// starts at -90 degrees, which is straight up because y grows downwards, so the star stands on two
// points.
void addProfileStarPath(gfx::DrawingContext& context, gfx::Point center, double outer) {
    const double inner = outer * 0.42;
    context.beginPath();
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const gfx::Point corner{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
        if (point == 0) {
            context.moveTo(corner);
        } else {
            context.lineTo(corner);
        }
    }
    context.closePath();
}

// A five-pointed star reaches up by its full radius but down by only 0.81 of it, so its centre
// sits 4% of the height below the middle. At 35 x 32 the active star has radius 14.72 and centre y
// 17.28, leaving 2.56 above and about 2.81 below.
gfx::Point profileIconCenter(gfx::Size size) {
    return {size.width / 2, size.height / 2 + size.height * 0.04};
}

// The star of the active profile: filled yellow.
void drawFavoriteActiveIcon(gfx::DrawingContext& context, gfx::Size size) {
    addProfileStarPath(context, profileIconCenter(size), std::min(size.width, size.height) * 0.46);
    context.setFillColor(gfx::Color::withRGB255(255, 204, 0));
    context.fillPath();
}

// The star of the other profiles: a grey outline.
void drawFavoriteInactiveIcon(gfx::DrawingContext& context, gfx::Size size) {
    // The radius is a little smaller than the filled star's because half the line width falls
    // outside the path: 14.08 + 0.75 is close to 14.72 at a height of 32.
    addProfileStarPath(context, profileIconCenter(size), std::min(size.width, size.height) * 0.44);
    context.setStrokeColor(gfx::Color::withRGB255(150, 150, 150));
    context.setLineWidth(1.5);
    context.setLineJoin(gfx::LineJoin::Round);
    context.strokePath();
}

// The list's add button: a white plus.
void drawButtonAdd(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(3);
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({size.width * 0.5, size.height * 0.22}, {size.width * 0.5, size.height * 0.78});
    context.strokeLine({size.width * 0.22, size.height * 0.5}, {size.width * 0.78, size.height * 0.5});
}

// A saved item's delete button: a red disc with a white bar.
void drawNotAvailable(gfx::DrawingContext& context, gfx::Size size) {
    // At 30 x 30 the disc is 24 wide and starts at 3; the bar is 3.36 thick and runs from x 9.48
    // to 20.52. The minimum thickness of 2 applies to discs narrower than about 14.3.
    const double side = std::min(size.width, size.height) * 0.8;
    const gfx::Rect disc{(size.width - side) / 2, (size.height - side) / 2, side, side};
    context.setFillColor(gfx::Color::withRGB255(204, 51, 51));
    context.fillEllipse(disc);
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(std::max(2.0, side * 0.14));
    context.setLineCap(gfx::LineCap::Round);
    context.strokeLine({disc.origin.x + side * 0.27, disc.midY()},
                       {disc.origin.x + side * 0.73, disc.midY()});
}

// A folded map of three panels.
void strokeFoldedMap(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& color) {
    const double top = size.height * 0.2;
    const double bottom = size.height * 0.85;
    // Three panels of 0.28 after a margin of 0.08 end at 0.92 of the width, so both side margins
    // are equal.
    const double step = size.width * 0.28;
    const double left = size.width * 0.08;
    context.setStrokeColor(color);
    context.setLineWidth(1.5);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    // The corners alternate by two units along the top and the bottom in the same rhythm, so both
    // outer edges and both folds have the same length, bottom - top - 2.
    context.moveTo({left, top + 2});
    context.lineTo({left + step, top});
    context.lineTo({left + 2 * step, top + 2});
    context.lineTo({left + 3 * step, top});
    context.lineTo({left + 3 * step, bottom - 2});
    context.lineTo({left + 2 * step, bottom});
    context.lineTo({left + step, bottom - 2});
    context.lineTo({left, bottom});
    context.closePath();
    context.strokePath();
    // The folds must end on the outline's corners, so their offsets of 2 have to change together
    // with those above.
    context.strokeLine({left + step, top}, {left + step, bottom - 2});
    context.strokeLine({left + 2 * step, top + 2}, {left + 2 * step, bottom});
}

const gfx::Color& profileMenuGrey() {
    static const gfx::Color grey = gfx::Color::withRGB255(180, 180, 180);
    return grey;
}

void drawMenuMap(gfx::DrawingContext& context, gfx::Size size) {
    strokeFoldedMap(context, size, profileMenuGrey());
}

void drawMenuFavMap(gfx::DrawingContext& context, gfx::Size size) {
    strokeFoldedMap(context, size, profileMenuGrey());
    // Painted after the map so that the star covers the fold lines behind it.
    addProfileStarPath(context, {size.width * 0.5, size.height * 0.53}, size.width * 0.2);
    context.setFillColor(gfx::Color::withRGB255(255, 204, 0));
    context.fillPath();
}

void drawMenuFavList(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(profileMenuGrey());
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    for (const double y : {0.3, 0.5, 0.7}) {
        context.strokeLine({size.width * 0.42, size.height * y}, {size.width * 0.9, size.height * y});
    }
    for (const double y : {0.3, 0.5, 0.7}) {
        // The path helper begins a new path on each call, so a star is filled before the next one
        // is built. At a height of 24 the rows are 4.8 apart and a star's radius is 2.4, which
        // keeps the stars from overlapping.
        addProfileStarPath(context, {size.width * 0.2, size.height * y}, size.width * 0.1);
        context.setFillColor(gfx::Color::withRGB255(255, 204, 0));
        context.fillPath();
    }
}

} // namespace

const std::vector<DrawnImage>& profileImages() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<DrawnImage> images{
        {"favorite_active_icon", {35, 32}, drawFavoriteActiveIcon},
        {"favorite_inactive_icon", {35, 32}, drawFavoriteInactiveIcon},
        {"button_add", {30, 30}, drawButtonAdd},
        {"notavailable", {30, 30}, drawNotAvailable},
        {"menu_map", {24, 24}, drawMenuMap},
        {"menu_fav_map", {24, 24}, drawMenuFavMap},
        {"menu_fav_list", {24, 24}, drawMenuFavList},
    };
    return images;
}

} // namespace imagegen
