#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "tools/imagegen/DrawnImage.h"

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

} // namespace

const std::vector<DrawnImage>& drawnImages() {
    static const std::vector<DrawnImage> images{
        {"background-tile", {16, 16}, drawBackgroundTile},
        {"table_indicator_standard", {10, 15}, drawTableIndicator},
        {"table_checkmark", {15, 15}, drawTableCheckmark},
        {"refresh_arrow", {30, 30}, drawRefreshArrow},
    };
    return images;
}

} // namespace imagegen
