#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "tools/imagegen/AlertImages.h"
#include "tools/imagegen/DrawnImage.h"
#include "tools/imagegen/MapImages.h"
#include "tools/imagegen/MenuImages.h"
#include "tools/imagegen/OnsiteImages.h"
#include "tools/imagegen/ProfileImages.h"
#include "tools/imagegen/StationDrawnImages.h"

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

// The browser's back and forward buttons: a filled arrow head in bar white,
// pointing the way the page history goes.
void drawBrowserArrow(gfx::DrawingContext& context, gfx::Size size, bool pointsLeft) {
    const double tipX = pointsLeft ? size.width * 0.2 : size.width * 0.8;
    const double baseX = pointsLeft ? size.width * 0.8 : size.width * 0.2;
    context.beginPath();
    context.moveTo({tipX, size.height / 2});
    context.lineTo({baseX, size.height * 0.1});
    context.lineTo({baseX, size.height * 0.9});
    context.closePath();
    context.setFillColor(gfx::Color::whiteColor());
    context.fillPath();
}

void drawBrowserBackArrow(gfx::DrawingContext& context, gfx::Size size) {
    drawBrowserArrow(context, size, true);
}

void drawBrowserForwardArrow(gfx::DrawingContext& context, gfx::Size size) {
    drawBrowserArrow(context, size, false);
}

// The wind arrow of a spot row, pointing down the wind for a reading from
// the north; the row turns it to the reading's direction.
void drawCellArrow(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& fill) {
    const double mid = size.width / 2;
    context.beginPath();
    context.moveTo({mid, size.height * 0.85});
    context.lineTo({mid + size.width * 0.22, size.height * 0.3});
    context.lineTo({mid, size.height * 0.42});
    context.lineTo({mid - size.width * 0.22, size.height * 0.3});
    context.closePath();
    context.setFillColor(fill);
    context.fillPath();
    context.setFillColor(fill);
    context.fillRect({mid - size.width * 0.04, size.height * 0.12, size.width * 0.08, size.height * 0.3});
}

void drawCellArrowStandard(gfx::DrawingContext& context, gfx::Size size) {
    drawCellArrow(context, size, gfx::Color::withWhite(0.92));
}

void drawCellArrowPremium(gfx::DrawingContext& context, gfx::Size size) {
    drawCellArrow(context, size, gfx::Color::withRGB255(210, 180, 0));
}

void drawCellArrowNowcast(gfx::DrawingContext& context, gfx::Size size) {
    drawCellArrow(context, size, gfx::Color::withRGB255(147, 165, 212));
}

// A station whose last reading is over 90 minutes old, in the late dot's orange.
void drawCellArrowLate(gfx::DrawingContext& context, gfx::Size size) {
    drawCellArrow(context, size, gfx::Color::withRGB255(230, 140, 30));
}

// The dot of a reading without a direction.
void drawCellDot(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& fill) {
    const double side = size.width * 0.3;
    context.setFillColor(fill);
    context.fillEllipse({(size.width - side) / 2, (size.height - side) / 2, side, side});
}

void drawCellDotStandard(gfx::DrawingContext& context, gfx::Size size) {
    drawCellDot(context, size, gfx::Color::withWhite(0.85));
}

void drawCellDotLate(gfx::DrawingContext& context, gfx::Size size) {
    drawCellDot(context, size, gfx::Color::withRGB255(230, 140, 30));
}

void drawCellDotPremium(gfx::DrawingContext& context, gfx::Size size) {
    drawCellDot(context, size, gfx::Color::withRGB255(210, 180, 0));
}

void drawCellDotNowcast(gfx::DrawingContext& context, gfx::Size size) {
    drawCellDot(context, size, gfx::Color::withRGB255(147, 165, 212));
}

// The launch picture: deep water under a lighter sky, three gusts across
// the middle and the name beneath them.
void drawSplash(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Gradient sea({gfx::Color::withRGB255(28, 92, 160), gfx::Color::withRGB255(6, 30, 64)});
    context.drawLinearGradient(sea, {0, 0}, {0, size.height});
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineCap(gfx::LineCap::Round);
    const double unit = size.width / 320;
    context.setLineWidth(6 * unit);
    const double left = size.width * 0.25;
    const double right = size.width * 0.75;
    const double middle = size.height * 0.42;
    for (const double dy : {-30.0, 0.0, 30.0}) {
        const double y = middle + dy * unit;
        context.beginPath();
        context.moveTo({left, y});
        context.curveTo({left + (right - left) * 0.35, y - 18 * unit},
                        {left + (right - left) * 0.65, y + 18 * unit}, {right, y});
        context.strokePath();
    }
    const auto font = gfx::Font::boldSystemFont(34 * unit);
    context.drawText("Velmora", {size.width * 0.5 - 78 * unit, middle + 60 * unit}, font,
                     gfx::Color::whiteColor());
}

// A station that is down: a red bar, which the row turns upright.
void drawCellDown(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::withRGB255(200, 40, 40));
    context.fillRoundedRect({size.width * 0.2, size.height * 0.42, size.width * 0.6, size.height * 0.16}, 2);
}

// The navigation bars' and toolbars' background: the dark bar gradient with
// the black line along its foot, stretched across each bar.
void drawBarBackground(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Gradient gradient({gfx::Color::withRGB255(35, 35, 35), gfx::Color::withRGB255(4, 4, 4)},
                                 {0, 1});
    context.drawLinearGradient(gradient, {0, 0}, {0, size.height});
    context.setFillColor(gfx::Color::blackColor());
    context.fillRect({0, size.height - 0.5, size.width, 0.5});
}

// Section headers of the lists: a blue band, lighter at the top.
void drawHeaderGradient(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Gradient gradient({gfx::Color::withRGB255(52, 140, 222), gfx::Color::withRGB255(24, 98, 170)});
    context.drawLinearGradient(gradient, {0, 0}, {0, size.height});
}

// The bar button that switches profiles: a white chevron pointing down.
void drawArrowDown(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(2.5);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    context.moveTo({size.width * 0.2, size.height * 0.35});
    context.lineTo({size.width * 0.5, size.height * 0.65});
    context.lineTo({size.width * 0.8, size.height * 0.35});
    context.strokePath();
}

// The bar button that starts editing: a white wrench.
void drawNavButtonWrench(gfx::DrawingContext& context, gfx::Size size) {
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineCap(gfx::LineCap::Round);
    context.setLineWidth(size.width * 0.14);
    context.strokeLine({size.width * 0.25, size.height * 0.75}, {size.width * 0.58, size.height * 0.42});
    context.setLineWidth(size.width * 0.1);
    context.beginPath();
    context.addArc({size.width * 0.68, size.height * 0.32}, size.width * 0.16, M_PI * 0.25, M_PI * 1.75,
                   false);
    context.strokePath();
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
        {"container_wind", {30, 30}, station::drawContainerWind},
        {"container_fx", {30, 30}, station::drawContainerForecast},
        {"container_tides", {30, 30}, station::drawContainerTides},
        {"container_metadata", {30, 30}, station::drawContainerMetadata},
        {"vs_square", {40, 40}, station::drawNowcastSquare},
        {"cell_arrow_forecast", {40, 40}, station::drawForecastArrow},
        {"nav_button_alert_add", {30, 30}, station::drawAlertAddButton},
        {"nav_button_favorite_add", {30, 30}, station::drawFavoriteAddButton},
        {"left", {20, 20}, drawBrowserBackArrow},
        {"right", {20, 20}, drawBrowserForwardArrow},
        {"cell_arrow_standard", {40, 40}, drawCellArrowStandard},
        {"cell_arrow_premium", {40, 40}, drawCellArrowPremium},
        {"cell_arrow_nowcast", {40, 40}, drawCellArrowNowcast},
        {"cell_arrow_late", {40, 40}, drawCellArrowLate},
        {"cell_dot_pdd", {40, 40}, drawCellDotStandard},
        {"cell_dot_pdd_late", {40, 40}, drawCellDotLate},
        {"cell_dot_premium", {40, 40}, drawCellDotPremium},
        {"cell_dot_nowcast", {40, 40}, drawCellDotNowcast},
        {"Default", {320, 480}, drawSplash},
        {"Default-Portrait", {768, 1024}, drawSplash},
        {"cell_down_standard", {40, 40}, drawCellDown},
        {"headerGradient", {1, 20}, drawHeaderGradient},
        {"navbar", {1, 44}, drawBarBackground},
        {"toolbar", {1, 44}, drawBarBackground},
        {"arrow-down", {20, 20}, drawArrowDown},
        {"nav_button_wrench", {20, 20}, drawNavButtonWrench},
        {"menu_button", {40, 30}, drawMenuButton},
        {"cell_alert_enabled_and_active_icon", {35, 32}, alerts::drawAlertEnabledActiveIcon},
        {"cell_alert_enabled_and_deactive_icon", {35, 32}, alerts::drawAlertEnabledInactiveIcon},
        {"cell_alert_disabled_icon", {35, 32}, alerts::drawAlertDisabledIcon},
        {"menu_config_alert", {30, 30}, alerts::drawMenuConfigAlert},
        {"onsite_wind", {24, 24}, onsite::drawOnsiteWind},
        {"onsite_temp", {24, 24}, onsite::drawOnsiteTemp},
        {"vertical_divider", {1, 55}, onsite::drawVerticalDivider},
        {"onsite_pin_without_wind", {50, 40}, onsite::drawOnsitePinWithoutWind},
    };
    static const std::vector<DrawnImage> all = [] {
        std::vector<DrawnImage> joined = images;
        const auto& forecast = forecastTableImages();
        joined.insert(joined.end(), forecast.begin(), forecast.end());
        joined.insert(joined.end(), mapImages().begin(), mapImages().end());
        joined.insert(joined.end(), menuImages().begin(), menuImages().end());
        joined.insert(joined.end(), profileImages().begin(), profileImages().end());
        return joined;
    }();
    return all;
}

} // namespace imagegen
