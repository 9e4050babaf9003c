// Building, laying out and drawing a forecast table cell of 120 time steps in
// the Advanced view at scale 2 through the view tree, against laying out the
// same texts and drawing the same strips, texts and icons straight into a
// cairo surface, in the same run. The target is at most 1.5 times the bare
// drawing's time.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRModelData.h"
#include "Classes/station/ForecastColumn.h"
#include "Classes/station/StationForecastTableCell.h"
#include "bench/PixelCanvas.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"

namespace {

// Both strings must equal the names that BENCHMARK takes from the functions BareStrips and
// ForecastTableCell, because main hands them to the reporter as the pair to compare. Rename a
// function and its string has to follow.
constexpr const char* kBareDrawing = "BareStrips";
constexpr const char* kViewTree = "ForecastTableCell";

// Hourly steps, five full days. Keep it a multiple of 24: the day bands here and in
// tableIsComplete are counted as kSteps / 24, which would drop a partial day.
constexpr int kSteps = 120;
constexpr double kScale = 2;
// Distance from one column's left edge to the next: drawBare fills strips 30 points wide, which
// leaves a gap of 1 point.
constexpr double kPitch = 31;
// The whole table is drawn: the cell is as wide as its content.
constexpr double kWidth = 40 + kPitch * kSteps + 35;
// The lower day band in drawBare starts at 600 and is 20 high, so it ends exactly at this height.
constexpr double kHeight = 620;

// Values depend on the index alone, so both benchmarks and the completeness check see the same
// table. Each field that drawBare dereferences has to be set here.
std::vector<std::shared_ptr<KRModelData>> makeSteps() {
    std::vector<std::shared_ptr<KRModelData>> steps;
    for (int i = 0; i < kSteps; ++i) {
        auto step = KRModelData::init();
        char local[32];
        // The first step is midnight, so days change at multiples of 24: i = 30 gives "2026-12-15
        // 06:00:00". The day is not carried into the next month, so the dates hold for at most 18
        // days of steps.
        std::snprintf(local, sizeof local, "2026-12-%02d %02d:00:00", 14 + i / 24, i % 24);
        step->setModelTimeLocal(std::string(local));
        step->setModelTimeUtc(std::string(local) + "+0000");
        step->setModelName(std::string("Coastal HD"));
        step->setModelRunName(std::string("06Z"));
        // Wind swings between about 1 and 15 and the gust between about 3 and 21. Both use the
        // same sine, so the gust stays at least 2 above the wind.
        step->setWindSpeed(static_cast<float>(8 + 7 * std::sin(i / 6.0)));
        step->setWindGust(static_cast<float>(12 + 9 * std::sin(i / 6.0)));
        // Steps of 17 degrees wrap at 360, so i = 22 gives 374 % 360 = 14. No direction repeats
        // within the 120 steps, so the arrows are turned differently in each column.
        step->setWindDirection(static_cast<float>((i * 17) % 360));
        step->setTemperature(static_cast<float>(55 + 10 * std::sin(i / 12.0)));
        step->setPressure(static_cast<float>(1005 + 8 * std::cos(i / 20.0)));
        step->setCloud_cover(static_cast<float>((i * 13) % 100));
        step->setPrecipType(std::string(i % 9 == 0 ? "rain" : "none"));
        step->setTotalPrecip(static_cast<float>((i % 5) * 0.1));
        step->setWaveHeight(static_cast<float>(3 + std::sin(i / 8.0)));
        step->setWaveDirection(static_cast<float>(280 + i % 20));
        step->setWavePeriod(static_cast<float>(9 + i % 4));
        steps.push_back(step);
    }
    return steps;
}

// One centred line that may shrink to half its size to fit, so a wide number still goes into a
// 30-point column.
gfx::TextStyle stripText(double size, const gfx::Color& colour) {
    gfx::TextStyle style;
    style.font = gfx::Font::named("ProximaNova-Bold", size);
    style.color = colour;
    style.alignment = gfx::TextAlignment::Center;
    style.verticalAlignment = gfx::VerticalAlignment::Center;
    style.numberOfLines = 1;
    style.minimumScaleFactor = 0.5;
    return style;
}

// The layout is made anew on each call, which puts the cost of laying out text into the bare time
// as well as into the cell's.
void drawText(gfx::DrawingContext& context, const std::string& text, const gfx::Rect& box, double size,
              const gfx::Color& colour = gfx::Color::whiteColor()) {
    gfx::TextLayout(text, stripText(size, colour), box.size).draw(context, box);
}

// Moves the origin to the middle of the box, turns the axes and draws the image centred on the
// origin. For the box {5, 170, 20, 20} the origin goes to (15, 180) and the image starts at (-10,
// -10). The guard undoes the turn on return, so later drawing stays upright.
void drawTurned(gfx::DrawingContext& context, const gfx::Image& image, const gfx::Rect& box, double degrees) {
    auto guard = context.savedState();
    context.translate(box.midX(), box.midY());
    context.rotate(degrees / 180 * M_PI);
    context.drawImage(image, gfx::Rect{-box.width() / 2, -box.height() / 2, box.width(), box.height()});
}

std::string rounded(double value) {
    return std::to_string(std::lround(value));
}

// The same strips as the cell's columns, with the values in mph, °F, feet
// and millibars.
void drawBare(gfx::DrawingContext& context, const std::vector<std::shared_ptr<KRModelData>>& steps) {
    // Function statics: the images are looked up on the first call only, and later passes draw the
    // ones already held.
    static const auto tile = gfx::Image::named("background-tile");
    static const auto arrow = gfx::Image::named("arrow");
    static const auto smallArrow = gfx::Image::named("arrow1small");
    static const auto drop = gfx::Image::named("precipitation");
    context.setFillColor(gfx::Color::withPatternImage(tile));
    context.fillRect({0, 0, kWidth, kHeight});
    // Fourteen labels, as many as the rows tableIsComplete expects. They share one box, so they
    // stand for the work of the label texts and not for their positions.
    for (const char* label : {"Hour", "Wind", "(mph)", "Gust", "Sky", "°F", "Wave", "Ht(ft)", "Per(s)",
                              "Prec", "Cloud", "Pres (MB)", "Run", "Hour"}) {
        drawText(context, label, {2, 40, 30, 30}, 12);
    }
    // The largest values set the scale of the wind, wave and pressure bars, so they must be known
    // before the first column is drawn.
    float strongest = 0, deepest = 0, highest = 0;
    for (const auto& step : steps) {
        strongest = std::max(strongest, *step->windSpeed());
        deepest = std::max(deepest, *step->waveHeight());
        highest = std::max(highest, *step->pressure());
    }
    // Band 1 starts at 40 + 744 + 5 = 789 while band 0 reaches to 845, so a later band covers the
    // end of the one before it.
    for (int band = 0; band < kSteps / 24; ++band) {
        const double x = 40 + band * 24 * kPitch + 5;
        context.setFillColor(band % 2 == 0 ? gfx::Color::withWhite(2.0 / 3) : gfx::Color::withWhite(0.5));
        context.fillRoundedRect({x, 3.5, 800, 40}, 5);
        context.fillRoundedRect({x, 600, 800, 20}, 5);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const KRModelData& step = *steps[i];
        auto guard = context.savedState();
        // Inside the loop x counts from the column's own left edge; column 2 starts at 40 + 62 =
        // 102. The guard above takes the shift back at the end of the turn, or the shifts would
        // add up.
        context.translate(40 + kPitch * static_cast<double>(i), 0);
        const std::string hour = std::to_string(i % 24);
        drawText(context, hour, {0, 45, 30, 20}, 12);
        // The strongest wind gets a bar of 80 + 30 = 110 points, from y = 85 down to 195. The
        // fixed 30 keeps even a weak wind's bar tall enough to hold the arrow drawn at y 170 to
        // 190.
        const double bar = *step.windSpeed() / strongest * 80 + 30;
        context.setFillColor(ForecastColumn::barFillForBar(*step.windSpeed()));
        context.fillRect({0, 195 - bar, 30, bar});
        drawText(context, rounded(*step.windSpeed()), {0, 175 - bar, 30, 20}, 14);
        drawTurned(context, *arrow, {5, 170, 20, 20}, *step.windDirection());
        context.setFillColor(ForecastColumn::barFillForBar(*step.windGust()));
        context.fillRect({0, 197, 30, 30});
        drawText(context, rounded(*step.windGust()), {0, 197, 30, 30}, 14);
        context.drawImage(*ForecastColumn::imageForCloudCover(*step.cloud_cover(), step.precipType()),
                          gfx::Rect{0, 229, 30, 30});
        context.setFillColor(ForecastColumn::barFillForTempBar(*step.temperature()));
        context.fillRect({0, 261, 30, 30});
        drawText(context, rounded(*step.temperature()), {0, 261, 30, 30}, 14, gfx::Color::blackColor());
        // Scaled like the wind bar: the highest wave gets 44 + 16 = 60 points, and one half as
        // high gets 22 + 16 = 38. The bars stand on y = 353.
        const double wave = *step.waveHeight() / deepest * 44 + 16;
        context.setFillColor(gfx::Color::blueColor());
        context.fillRect({0, 353 - wave, 30, wave});
        drawTurned(context, *smallArrow, {7, 329, 16, 16}, *step.waveDirection());
        char height[16];
        std::snprintf(height, sizeof height, "%.1f", *step.waveHeight());
        drawText(context, height, {0, 298, 30, 20}, 12);
        // No colour is set for the wave period's strip: it relies on the blue chosen for the wave
        // bar above.
        context.fillRect({0, 355, 30, 30});
        drawText(context, rounded(*step.wavePeriod()), {0, 355, 30, 30}, 12);
        context.setFillColor(gfx::Color::darkGrayColor());
        context.fillRect({0, 387, 30, 60});
        // Drops stack upwards from y = 434 in steps of 14, so the fourth lies at 392, still inside
        // the strip that begins at 387.
        for (int d = 0; d < ForecastColumn::precipitationDrops(*step.totalPrecip()); ++d) {
            context.drawImage(*drop, gfx::Rect{10, 387 + 47 - 14.0 * d, 9, 9});
        }
        context.fillRect({0, 449, 30, 30});
        drawText(context, rounded(*step.cloud_cover()), {0, 449, 30, 30}, 12);
        // Measured from 980, not from zero, or the bars would look nearly equal. With a highest
        // value of 1013, a pressure of 1005 gives 25 / 33 * 60, about 45 points. The highest value
        // must be above 980.
        const double pressure = (*step.pressure() - 980) / (highest - 980) * 60;
        context.setFillColor(gfx::Color::purpleColor());
        context.fillRect({0, 541 - pressure, 30, pressure});
        drawText(context, rounded(*step.pressure()), {0, 481, 30, 60}, 11);
        drawText(context, *step.modelRunName(), {0, 543, 30, 30}, 12);
        drawText(context, hour, {0, 575, 30, 30}, 12);
    }
    drawText(context, "   Coastal HD\n   Monday, 14 December", {45, 3.5, 400, 40}, 11);
    drawText(context, "   Monday, 14 December", {45, 600, 800, 20}, 11);
}

// Steps and canvas are made before the loop and stay out of the time. The flush completes cairo's
// pending drawing inside the measured pass, and ClobberMemory makes the compiler treat the written
// pixels as used.
void BareStrips(benchmark::State& state) {
    const auto steps = makeSteps();
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        drawBare(*context, steps);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

// The frame and the table rectangle both span the full content, so no column lies outside the
// visible part and is spared the drawing.
std::shared_ptr<StationForecastTableCell> makeCell(const std::vector<std::shared_ptr<KRModelData>>& steps) {
    auto cell = StationForecastTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                        StationForecastTableCell::kReuseIdentifier);
    cell->setFrame({0, 0, kWidth, kHeight});
    cell->setTableCell(steps, {0, 0, kWidth, kHeight});
    return cell;
}

void ForecastTableCell(benchmark::State& state) {
    const auto steps = makeSteps();
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        // A new cell in each pass puts building, layout and the release of the old cell into the
        // measured time. Moving this line out of the loop would measure redrawing only.
        const auto cell = makeCell(steps);
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        renderer.draw(*cell, *context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BareStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(ForecastTableCell)->Unit(benchmark::kMillisecond);

// The cell must really hold the whole Advanced table, or the comparison
// means nothing.
bool tableIsComplete() {
    const auto cell = makeCell(makeSteps());
    // Nothing is drawn in this check, so the layout has to be asked for before the views are
    // counted.
    cell->layoutIfNeeded();
    std::size_t columns = 0;
    std::size_t rows = 0;
    for (const auto& view : cell->forecastTableScrollView()->subviews()) {
        if (const auto column = std::dynamic_pointer_cast<ForecastColumn>(view)) {
            ++columns;
            // Holds the count of the last column found, and stays 0 when there is none, which
            // fails the check below.
            rows = column->subviews().size();
        }
    }
    std::printf("%zu columns of %zu rows, %zu day bands\n", columns, rows, cell->forecastHeaders().size());
    // Expects 120 columns, 14 rows and 120 / 24 = 5 day bands.
    return columns == kSteps && rows == 14 && cell->forecastHeaders().size() == kSteps / 24;
}

} // namespace

int main(int argc, char** argv) {
    // The setup down to the unit settings has to come before runMain, since the cells are built
    // within it. The home directory moves to a temporary folder before the first setting is
    // written.
    fnd::MainLoop::main().bindToCurrentThread();
    fnd::Device::setScale(kScale);
    fnd::AppDirectories::setHome(std::filesystem::temp_directory_path() / "velmora-forecast-table-benchmark");
    fnd::TimeZone::setDeviceForTests(fnd::TimeZone::utc());
    // These settings must keep the cell in the view and the units that drawBare's fixed labels
    // assume; another view would also change the row count that tableIsComplete expects.
    KRAPI::userDefaults()->setObject("modelViewParams", 1);
    KRAPI::userDefaults()->setObject("units_wind_speed", 3);
    KRAPI::userDefaults()->setObject("units_temperature", 1);
    KRAPI::userDefaults()->setObject("units_wave_height", 1);
    bench::RatioReporter reporter({kBareDrawing, "bare cairo strips"}, {kViewTree, "forecast table cell"},
                                  1.5);
    return reporter.runMain(argc, argv, tableIsComplete);
}
