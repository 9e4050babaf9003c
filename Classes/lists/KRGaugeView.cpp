/*
 * Paints a progress bar in layers, from back to front: a flat grey base, the track gradient, the
 * gust chevron, the lighter fill and the lull chevron. The order matters because each clip narrows
 * the one before it. Once the fill's clip is set, nothing can be drawn to the right of the fill,
 * so the gust chevron has to come earlier, and a fill that reaches it paints over it.
 */
#include "Classes/lists/KRGaugeView.h"

#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"

namespace {

gfx::Color gaugeGrey(int level) {
    // Dividing by 255.0 keeps the fraction; an integer division would give 0 for levels below 255.
    return gfx::Color::withWhite(level / 255.0);
}

gfx::Gradient gaugeGradient(const int (&levels)[4], const double (&locations)[4]) {
    return gfx::Gradient(
        {gaugeGrey(levels[0]), gaugeGrey(levels[1]), gaugeGrey(levels[2]), gaugeGrey(levels[3])},
        {locations[0], locations[1], locations[2], locations[3]});
}

// A chevron 2 points wide and as tall as the bar less 2 points at each end,
// with its tip at `x`, pointing the way `direction` says (-1 left, +1
// right).
void strokeGaugeChevron(gfx::DrawingContext& context, double x, double height, int direction) {
    // With x 77 and direction -1 the line starts at 78, turns at 76 at half height and returns to
    // 78.
    context.beginPath();
    context.moveTo({x - direction, height - 2});
    context.lineTo({x + direction, height / 2});
    context.lineTo({x - direction, 2});
    context.strokePath();
}

} // namespace

KRGaugeView::KRGaugeView(fnd::Passkey key, ui::ProgressViewStyle style, const gfx::Rect& frame)
    : ui::ProgressView(key, style, frame) {}

std::shared_ptr<KRGaugeView> KRGaugeView::initKrGauge() {
    return fnd::make<KRGaugeView>(ui::ProgressViewStyle::Default);
}

std::string KRGaugeView::className() const {
    return "KRGaugeView";
}

void KRGaugeView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (progressViewStyle() != ui::ProgressViewStyle::Default) {
        ui::ProgressView::drawRect(context, rect);
        return;
    }
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.width();
    const double h = rect.height();
    const bool markers = maxProgress_ > minProgress_;
    // Held to the end of the method so that the clips, colours and line width set below are undone
    // on the early return as well.
    auto guard = context.savedState();

    context.setFillColor(gaugeGrey(77));
    context.fillRect({x, 1, w, h - 2});

    context.clipToRect({1, y, w - 2, h});
    context.drawLinearGradient(gaugeGradient({69, 70, 46, 57}, {0, 0.15, 0.54, 1}), {0, 2}, {0, h - 2});

    context.setLineWidth(1);
    if (markers) {
        context.setStrokeColor(gaugeGrey(160));
        // Rounded half away from zero, as the markers always were.
        strokeGaugeChevron(context, std::round(w * maxProgress_), h, -1);
    }

    // The fill lies inside a 1 point border: a width of 102 and a progress of 0.5 give 50 points,
    // from x 1 to 51.
    const double filled = (w - 2) * progress();
    if (filled <= 0) {
        return;
    }
    context.clipToRect({1, y, filled, h});
    context.drawLinearGradient(gaugeGradient({192, 175, 160, 90}, {0, 0.5, 0.51, 1}), {0, 2}, {0, h - 2});
    // A lull of 0 gets no chevron.
    if (markers && minProgress_ > 0) {
        context.setStrokeColor(gaugeGrey(50));
        strokeGaugeChevron(context, std::round(w * minProgress_), h, 1);
    }
}
