/*
 * Draws the direction arrows, weather symbols and settings gear of the forecast table and lists
 * them with their names and sizes. The weather symbols are put together from shared parts: a sun,
 * a cloud, and rain lines that differ only in colour. Parts are painted back to front, so the
 * order of calls decides what covers what. The helpers set colours, widths and caps on the context
 * and do not restore them, so a later step either sets its own or inherits what the one before it
 * left.
 */
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "tools/imagegen/DrawnImage.h"

namespace imagegen {

namespace {

// A direction arrow pointing down the image (the way a northerly blows);
// the forecast table turns it by the direction in degrees.
void drawDirectionArrow(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& colour) {
    const double mid = size.width / 2;
    context.setFillColor(colour);
    context.beginPath();
    // The outline starts at the tip and goes round by the left side. The head takes up the lower
    // half, from 0.45 to 0.95 of the height, and the shaft is 0.24 of the width.
    context.moveTo({mid, size.height * 0.95});
    context.lineTo({size.width * 0.15, size.height * 0.45});
    context.lineTo({mid - size.width * 0.12, size.height * 0.45});
    context.lineTo({mid - size.width * 0.12, size.height * 0.05});
    context.lineTo({mid + size.width * 0.12, size.height * 0.05});
    context.lineTo({mid + size.width * 0.12, size.height * 0.45});
    context.lineTo({size.width * 0.85, size.height * 0.45});
    context.closePath();
    context.fillPath();
}

void drawWindArrow(gfx::DrawingContext& context, gfx::Size size) {
    drawDirectionArrow(context, size, gfx::Color::withWhite(0.15));
}

void drawWaveArrow(gfx::DrawingContext& context, gfx::Size size) {
    drawDirectionArrow(context, size, gfx::Color::whiteColor());
}

// One rain drop of the precipitation row.
void drawPrecipitationDrop(gfx::DrawingContext& context, gfx::Size size) {
    context.setFillColor(gfx::Color::withRGB255(120, 190, 255));
    context.beginPath();
    context.moveTo({size.width / 2, 0});
    // A quadratic curve gets only halfway to its control point, so the drop is widest at a quarter
    // and three quarters of the width, not at the edges. In a 9 point image it spans 2.25 to 6.75.
    context.quadCurveTo({size.width, size.height * 0.6}, {size.width / 2, size.height});
    context.quadCurveTo({0, size.height * 0.6}, {size.width / 2, 0});
    context.closePath();
    context.fillPath();
}

void drawSun(gfx::DrawingContext& context, gfx::Point centre, double radius) {
    context.setStrokeColor(gfx::Color::withRGB255(255, 200, 0));
    context.setLineWidth(radius * 0.22);
    context.setLineCap(gfx::LineCap::Round);
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * M_PI / 4;
        // The rays start clear of the disc: with the round cap, which adds 0.11 of the radius at
        // each end, they run from 1.24 to 1.91 radii. A caller has to leave that much room around
        // the centre; for a radius of 6 it is about 11.5 points.
        context.strokeLine(
            {centre.x + std::cos(angle) * radius * 1.35, centre.y + std::sin(angle) * radius * 1.35},
            {centre.x + std::cos(angle) * radius * 1.8, centre.y + std::sin(angle) * radius * 1.8});
    }
    context.setFillColor(gfx::Color::withRGB255(255, 214, 10));
    context.fillEllipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

// A cloud whose lower edge sits at `base`, `width` wide, centred on `midX`.
void drawCloud(gfx::DrawingContext& context, double midX, double base, double width,
               const gfx::Color& colour) {
    // The cloud is measured in quarters of its width and rises 2.9 of them above the base, so a
    // cloud 20 wide is 14.5 high.
    const double unit = width / 4;
    context.setFillColor(colour);
    // The corner radius is half the height, which makes the ends full half circles. Both puffs
    // reach down into this body, and the single colour lets the three shapes read as one.
    context.fillRoundedRect({midX - 2 * unit, base - 1.4 * unit, 4 * unit, 1.4 * unit}, 0.7 * unit);
    context.fillEllipse({midX - 1.5 * unit, base - 2.4 * unit, 1.8 * unit, 1.8 * unit});
    context.fillEllipse({midX - 0.5 * unit, base - 2.9 * unit, 2.2 * unit, 2.2 * unit});
}

void drawSunny(gfx::DrawingContext& context, gfx::Size size) {
    drawSun(context, {size.width / 2, size.height / 2}, size.width * 0.2);
}

// Sun behind a cloud that grows with the cover.
void drawCloudCover(gfx::DrawingContext& context, gfx::Size size, int quarters) {
    // The sun goes first so that the cloud hides part of it. Full cover has no sun and a darker
    // cloud.
    if (quarters < 4) {
        drawSun(context, {size.width * 0.38, size.height * 0.38}, size.width * 0.15);
    }
    // One to four quarters give 0.48, 0.61, 0.74 and 0.87 of the image's width. Four reaches 0.985
    // of the width at the right, so a larger count would run off the image.
    const double width = size.width * (0.35 + 0.13 * quarters);
    const gfx::Color colour = quarters < 4 ? gfx::Color::withWhite(0.95) : gfx::Color::withWhite(0.75);
    drawCloud(context, size.width * 0.55, size.height * 0.8, width, colour);
}

void drawCloud1(gfx::DrawingContext& context, gfx::Size size) {
    drawCloudCover(context, size, 1);
}
void drawCloud2(gfx::DrawingContext& context, gfx::Size size) {
    drawCloudCover(context, size, 2);
}
void drawCloud3(gfx::DrawingContext& context, gfx::Size size) {
    drawCloudCover(context, size, 3);
}
void drawCloud4(gfx::DrawingContext& context, gfx::Size size) {
    drawCloudCover(context, size, 4);
}

// A grey cloud in the upper part with something falling below it.
void drawStormCloud(gfx::DrawingContext& context, gfx::Size size) {
    // The base at 0.6 of the height keeps the lower part free for what falls; the rain lines begin
    // at 0.68.
    drawCloud(context, size.width / 2, size.height * 0.6, size.width * 0.85, gfx::Color::withWhite(0.78));
}

void drawRainLines(gfx::DrawingContext& context, gfx::Size size, const gfx::Color& colour) {
    context.setStrokeColor(colour);
    context.setLineWidth(size.width * 0.06);
    context.setLineCap(gfx::LineCap::Round);
    for (const double x : {0.3, 0.5, 0.7}) {
        // Each line leans left as it falls, by 0.06 of the width.
        context.strokeLine({size.width * x, size.height * 0.68},
                           {size.width * (x - 0.06), size.height * 0.92});
    }
}

void drawRain(gfx::DrawingContext& context, gfx::Size size) {
    drawStormCloud(context, size);
    drawRainLines(context, size, gfx::Color::withRGB255(80, 160, 255));
}

void drawSnow(gfx::DrawingContext& context, gfx::Size size) {
    drawStormCloud(context, size);
    context.setFillColor(gfx::Color::whiteColor());
    const double r = size.width * 0.06;
    // These are the centres of the flakes as fractions of the image, with the middle one lower.
    // Subtracting the radius gives the corner that fillEllipse expects.
    for (const auto& [x, y] : {std::pair{0.3, 0.75}, std::pair{0.5, 0.88}, std::pair{0.7, 0.75}}) {
        context.fillEllipse({size.width * x - r, size.height * y - r, 2 * r, 2 * r});
    }
}

void drawFreezingRain(gfx::DrawingContext& context, gfx::Size size) {
    drawStormCloud(context, size);
    drawRainLines(context, size, gfx::Color::withRGB255(170, 230, 255));
    context.setStrokeColor(gfx::Color::whiteColor());
    context.setLineWidth(size.width * 0.04);
    // The ice on the ground lies just under the ends of the rain lines at 0.92. It gets its
    // rounded ends from the cap that drawRainLines set.
    context.strokeLine({size.width * 0.15, size.height * 0.96}, {size.width * 0.85, size.height * 0.96});
}

void drawIcePellets(gfx::DrawingContext& context, gfx::Size size) {
    drawStormCloud(context, size);
    context.setStrokeColor(gfx::Color::withRGB255(200, 235, 255));
    context.setLineWidth(size.width * 0.04);
    const double r = size.width * 0.06;
    for (const auto& [x, y] : {std::pair{0.3, 0.78}, std::pair{0.5, 0.9}, std::pair{0.7, 0.78}}) {
        // Pellets are outlines, which tells them apart from the filled flakes of drawSnow.
        context.strokeEllipse({size.width * x - r, size.height * y - r, 2 * r, 2 * r});
    }
}

// The forecast table's settings button: a white gear.
void drawModelSettings(gfx::DrawingContext& context, gfx::Size size) {
    const gfx::Point centre{size.width / 2, size.height / 2};
    const double outer = size.width * 0.42;
    const double inner = size.width * 0.32;
    context.setFillColor(gfx::Color::withWhite(0.9));
    context.beginPath();
    constexpr int kTeeth = 8;
    // Each tooth takes four corners, 11.25 degrees apart: the second and third lie on the outer
    // radius, the first and fourth on the inner one. Eight teeth make 32 corners, and closing the
    // path joins the last to the first.
    for (int step = 0; step < kTeeth * 4; ++step) {
        const double angle = step * M_PI * 2 / (kTeeth * 4);
        const double radius = (step % 4 == 1 || step % 4 == 2) ? outer : inner;
        const gfx::Point corner{centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
        if (step == 0) {
            context.moveTo(corner);
        } else {
            context.lineTo(corner);
        }
    }
    context.closePath();
    context.fillPath();
    // Clear erases instead of painting, so the hole is transparent and shows whatever lies behind
    // the button. It has to come after the gear is filled, and the normal mode is put back so that
    // later drawing does not erase too.
    context.setBlendMode(gfx::BlendMode::Clear);
    const double hole = size.width * 0.13;
    context.fillEllipse({centre.x - hole, centre.y - hole, 2 * hole, 2 * hole});
    context.setBlendMode(gfx::BlendMode::Normal);
}

} // namespace

const std::vector<DrawnImage>& forecastTableImages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. drawnImages() appends these rows to its own, and each name also becomes a file name,
    // so it must be unique across all the lists.
    static const std::vector<DrawnImage> images{
        {"arrow", {20, 20}, drawWindArrow},
        {"arrow1small", {16, 16}, drawWaveArrow},
        {"precipitation", {9, 9}, drawPrecipitationDrop},
        {"sunny", {30, 30}, drawSunny},
        {"cloud1", {30, 30}, drawCloud1},
        {"cloud2", {30, 30}, drawCloud2},
        {"cloud3", {30, 30}, drawCloud3},
        {"cloud4", {30, 30}, drawCloud4},
        {"rain", {30, 30}, drawRain},
        {"snow", {30, 30}, drawSnow},
        {"freezing_rain", {30, 30}, drawFreezingRain},
        {"ice_pellets", {30, 30}, drawIcePellets},
        {"model_settings", {28, 28}, drawModelSettings},
    };
    return images;
}

} // namespace imagegen
