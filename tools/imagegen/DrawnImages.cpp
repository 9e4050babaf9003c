#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "tools/imagegen/DrawnImage.h"
#include "tools/imagegen/MapImages.h"

namespace imagegen {

namespace {

// The dark tile behind tables and list cells: near-black with a faint
// diagonal weave. The weave repeats every 8 points, so the tile's edges meet.
void drawBackgroundTile(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::withWhite(30 / 255.0));
    context.fillRect({0, 0, size.width, size.height});
    context.setLineWidth(1);
    for (double offset = -size.width; offset <= size.width; offset += 8) {
        context.setStrokeColor(gfx::Color::withWhite(35 / 255.0));
        context.strokeLine({offset, 0}, {offset + size.height, size.height});
        context.setStrokeColor(gfx::Color::withWhite(33 / 255.0));
        context.strokeLine({offset + size.height, 0}, {offset, size.height});
    }
}

// The disclosure mark at the right of a row: a chevron in value grey.
void drawTableIndicator(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::withWhite(143 / 255.0));
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    context.moveTo({size.width * 0.3, size.height / 6});
    context.lineTo({size.width * 0.75, size.height / 2});
    context.lineTo({size.width * 0.3, size.height * 5 / 6});
    context.strokePath();
}

// The mark of the chosen option in an option list, in label grey.
void drawTableCheckmark(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::withWhite(230 / 255.0));
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    context.moveTo({size.width * 0.17, size.height * 0.53});
    context.lineTo({size.width * 0.4, size.height * 0.77});
    context.lineTo({size.width * 0.83, size.height * 0.23});
    context.strokePath();
}

// The arrow of the pull-to-refresh header, pointing down; the header turns
// it up once a pull has gone far enough.
void drawRefreshArrow(gfx::DrawingContext& context, gfx::Size size) {
    const double mid = size.width / 2;
    context.setFillColor(gfx::Color::withWhite(0.55));
    context.fillRect({mid - 2, size.height * 0.1, 4, size.height * 0.55});
    context.beginPath();
    context.moveTo({mid - size.width * 0.27, size.height * 0.57});
    context.lineTo({mid + size.width * 0.27, size.height * 0.57});
    context.lineTo({mid, size.height * 0.9});
    context.closePath();
    context.fillPath();
}

// The star of a saved map view's confirmation: a five-pointed star in warm
// yellow.
void drawBigYellowStar(gfx::DrawingContext& context, gfx::Size size) {
    const double centerX = size.width / 2;
    const double centerY = size.height / 2 + size.height * 0.03;
    const double outer = std::min(size.width, size.height) * 0.47;
    const double inner = outer * 0.4;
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
    context.setFillColor(gfx::Color::withRGB255(255, 204, 0));
    context.fillPath();
}

// The wind-meter settings rows: a vertical gradient that tiles across a
// row, dark grey for a row at rest and dark blue for the chosen one.
void drawRowGradient(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& top,
                     const gfx::Color& bottom) {
    auto guard = context.savedState();
    context.clipToRect({0, 0, size.width, size.height});
    context.drawLinearGradient(gfx::Gradient({top, bottom}, {0, 1}), {0, 0}, {0, size.height});
}

void drawNavGradient(gfx::DrawingContext& context, gfx::Size size) {
    drawRowGradient(context, size, gfx::Color::withRGB255(62, 62, 62), gfx::Color::withRGB255(32, 32, 32));
}

void drawNavSelectedGradient(gfx::DrawingContext& context, gfx::Size size) {
    drawRowGradient(context, size, gfx::Color::withRGB255(47, 95, 138), gfx::Color::withRGB255(23, 54, 80));
}

// The white chevron at the right of a wind-meter settings row.
void drawNavRight(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    context.moveTo({size.width * 0.25, size.height * 0.15});
    context.lineTo({size.width * 0.75, size.height / 2});
    context.lineTo({size.width * 0.25, size.height * 0.85});
    context.strokePath();
}

// The mark on a compass sector that an alert leaves out: a red ring with a
// bar across it.
void drawNoDirection(gfx::DrawingContext& context, gfx::Size size) {
    const double inset = size.width * 0.12;
    const gfx::Rect ring(inset, inset, size.width - 2 * inset, size.height - 2 * inset);
    context.setStrokeColor(gfx::Color::withRGB255(220, 40, 40));
    context.setLineWidth(size.width * 0.12);
    context.strokeEllipse(ring);
    context.setLineCap(gfx::LineCap::Round);
    const double reach = ring.width() / 2 * std::sqrt(0.5);
    context.strokeLine({ring.midX() - reach, ring.midY() - reach},
                       {ring.midX() + reach, ring.midY() + reach});
}

// The button that opens the side menu: three rounded white bars.
void drawMenuButton(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(3);
    context.setLineCap(gfx::LineCap::Round);
    const double left = size.width * 0.25;
    const double right = size.width * 0.75;
    for (const double y : {size.height * 0.3, size.height * 0.5, size.height * 0.7}) {
        context.strokeLine({left, y}, {right, y});
    }
}

} // namespace

const std::vector<DrawnImage>& drawnImages() {
    static const std::vector<DrawnImage> images{
        {"background-tile", {16, 16}, drawBackgroundTile},
        {"table_indicator_standard", {10, 15}, drawTableIndicator},
        {"table_checkmark", {15, 15}, drawTableCheckmark},
        {"refresh_arrow", {30, 30}, drawRefreshArrow},
        {"big_yellow_star", {60, 60}, drawBigYellowStar},
        {"navGradient", {4, 44}, drawNavGradient},
        {"navSelectedGradient", {4, 44}, drawNavSelectedGradient},
        {"navright", {9, 14}, drawNavRight},
        {"nodirection", {16, 16}, drawNoDirection},
        {"menu_button", {40, 30}, drawMenuButton},
    };
    static const std::vector<DrawnImage> all = [] {
        std::vector<DrawnImage> joined = images;
        joined.insert(joined.end(), mapImages().begin(), mapImages().end());
        return joined;
    }();
    return all;
}

} // namespace imagegen
