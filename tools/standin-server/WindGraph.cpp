/*
 * Builds the wind series of a place and draws it as a graph of speed over time.
 * WindSeries::forPlace gathers readings up to now and forecast steps after it, converted to the
 * wanted unit, so the painting code never converts. WindGraph::paint then picks a speed scale,
 * fills in a GraphFrame and layers background, areas, grid, curves or bars, axes, arrows and text,
 * each over the last. The frame maps times and speeds to canvas positions for the helpers, so it
 * must be complete before any of them runs. Times are in seconds, and the UTC offset is added
 * where local hours matter.
 */
#include "tools/standin-server/WindGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

constexpr double kGraphHour = 3600.0;
// Text smaller than this many pixels is not drawn.
constexpr double kSmallestReadableTextPixels = 6.0;
constexpr double kGraphFontSize = 11.0;
// Height of the row of wind arrows below the plot. The layout reserves 4 more, and paintArrows
// centres the arrows within those 20.
constexpr double kGraphArrowRow = 16.0;
// The application keeps a graph's first 26 points (below its head) as a
// fixed y-axis strip beside the plot it scrolls: the speeds stand there,
// and nothing that scrolls with the plot may reach into it.
constexpr double kAxisStripWidth = 26.0;

const Rgba kAverageColour = Rgba::fromBytes(33, 118, 214);
const Rgba kGustColour = Rgba::fromBytes(222, 76, 64);
const Rgba kLullColour = Rgba::fromBytes(46, 160, 90);

// Where the plot lies on the canvas and how times and speeds map onto it.
struct GraphFrame {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double start = 0.0;
    // Differs from start so that x() never divides by zero in a default frame; paint rejects a
    // series whose end is not after its start.
    double end = 1.0;
    double topSpeed = 10.0;

    // Not clamped: a time outside the range lands outside the plot, so callers that may pass one
    // have to cut it off themselves.
    double x(double time) const { return left + (time - start) / (end - start) * (right - left); }
    // Clamped, so a negative speed stays on the floor and a too high one rises at most 5% above
    // the plot. In a plot 200 high with a top speed of 10, speed 5 lies 100 above the bottom and
    // speed 20 lies 210 above it.
    double y(double speed) const { return bottom - std::clamp(speed / topSpeed, 0.0, 1.05) * (bottom - top); }
};

// Picks the smallest step that divides the scale into at most six parts. For 22 the steps 1 and 2
// give too many, and 5 gives 4.4. Scales above 300 use 100.
double niceSpeedStep(double topSpeed) {
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0}) {
        if (topSpeed / step <= 6.0) {
            return step;
        }
    }
    return 100.0;
}

// Looks at averages as well as gusts, since a sample may lack a gust. Missing values count as 0,
// so an empty series gives 0.
double strongestGust(const WindSeries& series, bool observedOnly) {
    double strongest = 0.0;
    auto look = [&](const std::vector<WindSample>& samples) {
        for (const WindSample& sample : samples) {
            strongest = std::max({strongest, sample.gust.value_or(0.0), sample.average.value_or(0.0)});
        }
    };
    look(series.observed);
    if (!observedOnly) {
        look(series.forecast);
    }
    return strongest;
}

std::string speedText(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), value == std::floor(value) ? "%.0f" : "%.1f", value);
    return text;
}

std::string hourLabel(double time, int utcOffsetHours) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:00", TimeText::hour(time, utcOffsetHours));
    return text;
}

// Every how many hours a time label fits.
int labelEveryHours(double hoursAcross, double plotWidth, double labelWidth) {
    // The factor 1.6 keeps a gap between labels. For 48 hours across 600 with labels 30 wide, a
    // slot must be at least 48: 3 hours give 37.5, 6 hours give 75, so the answer is 6. Every
    // listed step divides a day, so the labels fall on the same hours each day.
    for (int hours : {1, 2, 3, 6, 12, 24}) {
        if (plotWidth / (hoursAcross / hours) >= labelWidth * 1.6) {
            return hours;
        }
    }
    return 48;
}

// The member pointer chooses which speed to trace. A sample without that speed is left out, so the
// line runs straight across the gap instead of dropping to zero.
std::vector<CanvasPoint> lineThrough(const std::vector<WindSample>& samples, const GraphFrame& frame,
                                     std::optional<double> WindSample::*value) {
    std::vector<CanvasPoint> points;
    points.reserve(samples.size());
    for (const WindSample& sample : samples) {
        if (const auto& speed = sample.*value) {
            points.push_back({frame.x(sample.time), frame.y(*speed)});
        }
    }
    return points;
}

// The area between two curves (or between a curve and the floor).
std::vector<CanvasPoint> bandBetween(const std::vector<WindSample>& samples, const GraphFrame& frame,
                                     std::optional<double> WindSample::*upper,
                                     std::optional<double> WindSample::*lower) {
    std::vector<CanvasPoint> band = lineThrough(samples, frame, upper);
    // Fewer than two points enclose no area.
    if (band.size() < 2) {
        return {};
    }
    // The way back runs from the last sample to the first, which closes the polygon without
    // crossing itself. Samples without an upper value are skipped here too, so that both edges use
    // the same times.
    for (auto sample = samples.rbegin(); sample != samples.rend(); ++sample) {
        if (!((*sample).*upper)) {
            continue;
        }
        // Without a lower curve (a forecast has no lull) the band ends at the average.
        const double floor =
            lower == nullptr ? 0.0 : ((*sample).*lower).value_or(sample->average.value_or(0.0));
        band.push_back({frame.x(sample->time), frame.y(floor)});
    }
    return band;
}

Rgba barColour(double speed, double topSpeed) {
    // Light to strong: blue, teal, green, yellow, orange, red.
    static const std::array<Rgba, 6> kBarColours{Rgba::fromBytes(74, 144, 217), Rgba::fromBytes(47, 184, 166),
                                                 Rgba::fromBytes(76, 175, 80),  Rgba::fromBytes(230, 200, 40),
                                                 Rgba::fromBytes(255, 152, 0),  Rgba::fromBytes(229, 57, 53)};
    // The colour depends on the share of this graph's top speed, not on the speed itself. The cap
    // of 0.999 keeps the index at 5 or below; 12 of 20 gives 0.6 * 6 = 3.6, so index 3, yellow.
    const double share = topSpeed > 0 ? std::clamp(speed / topSpeed, 0.0, 0.999) : 0.0;
    return kBarColours[static_cast<std::size_t>(share * kBarColours.size())];
}

// The samples grouped by hour: the strongest gust, the average of the
// averages and the weakest lull of each hour.
std::vector<WindSample> hourly(const std::vector<WindSample>& samples) {
    std::vector<WindSample> hours;
    std::size_t count = 0;
    for (const WindSample& sample : samples) {
        // A sample without an average is ignored altogether, including its gust and lull.
        if (!sample.average) {
            continue;
        }
        const double hour = std::floor(sample.time / kGraphHour) * kGraphHour;
        // Only the last group is compared, so the samples must come in time order; otherwise one
        // hour would be split into several groups.
        if (hours.empty() || hours.back().time != hour) {
            // Until its hour is over, a group's average holds a running sum. It becomes a mean
            // here when the next hour begins, and after the loop for the last group. Averages of
            // 4, 6 and 8 give 18 / 3 = 6.
            if (!hours.empty() && count > 0) {
                *hours.back().average /= static_cast<double>(count);
            }
            // The average starts at 0 because this same sample is added just below. The direction
            // stays that of the hour's first sample.
            hours.push_back({hour, sample.lull, 0.0, sample.gust, sample.direction});
            count = 0;
        }
        WindSample& group = hours.back();
        *group.average += *sample.average;
        ++count;
        if (sample.gust) {
            group.gust = std::max(group.gust.value_or(0.0), *sample.gust);
        }
        if (sample.lull) {
            group.lull = std::min(group.lull.value_or(*sample.lull), *sample.lull);
        }
    }
    if (!hours.empty() && count > 0) {
        *hours.back().average /= static_cast<double>(count);
    }
    return hours;
}

void paintBars(Canvas& canvas, const GraphFrame& frame, const std::vector<WindSample>& samples,
               double alpha) {
    // The width of one hour on the canvas. Bars take 72% of it, which leaves gaps between them,
    // but are never thinner than one pixel.
    const double slot = frame.x(frame.start + kGraphHour) - frame.x(frame.start);
    const double barWidth = std::max(1.0 / canvas.scale(), slot * 0.72);
    for (const WindSample& hour : hourly(samples)) {
        const double centre = frame.x(hour.time + kGraphHour / 2.0);
        // Groups start on the full hour, which may lie before the plot's start or run past its
        // end, so bars are cut at the sides and skipped when nothing is left.
        const double left = std::max(frame.left, centre - barWidth / 2.0);
        const double right = std::min(frame.right, centre + barWidth / 2.0);
        if (right <= left) {
            continue;
        }
        const double average = hour.average.value_or(0.0);
        const double top = frame.y(average);
        canvas.fillRect(left, top, right - left, frame.bottom - top,
                        barColour(average, frame.topSpeed).withAlpha(alpha));
        if (hour.lull) {
            // A pale layer over the lower part of the bar, from the floor up to the lull.
            const double lullTop = frame.y(*hour.lull);
            canvas.fillRect(left, lullTop, right - left, frame.bottom - lullTop, Rgba{1, 1, 1, 0.25 * alpha});
        }
        if (hour.gust) {
            const double gustY = frame.y(*hour.gust);
            // Two segments: a cap across the bar's width at the gust, and a stem from it down to
            // the top of the average.
            canvas.strokeSegments({{left, gustY}, {right, gustY}, {centre, gustY}, {centre, top}},
                                  std::max(1.0 / canvas.scale(), 1.5), kGustColour.withAlpha(alpha));
        }
    }
}

// Lays one translucent colour over another. Each channel is weighted by its alpha and divided by
// the resulting alpha, as the channels are not stored premultiplied. White at 0.5 over black at
// 0.5 gives alpha 0.75 and channels of 0.5 / 0.75 = 0.67. The early return avoids dividing by
// zero.
Rgba blended(const Rgba& under, const Rgba& over) {
    const double alpha = over.alpha + under.alpha * (1.0 - over.alpha);
    if (alpha <= 0.0) {
        return {0, 0, 0, 0};
    }
    auto channel = [&](double a, double b) {
        return (b * over.alpha + a * under.alpha * (1.0 - over.alpha)) / alpha;
    };
    return {channel(under.red, over.red), channel(under.green, over.green), channel(under.blue, over.blue),
            alpha};
}

// The readings and then the forecast from where the readings end, as one
// series: one area and one line cost half of two of each.
std::vector<WindSample> joined(const WindSeries& series) {
    std::vector<WindSample> samples = series.observed;
    // With no readings the series start takes the place of the last reading. The comparison below
    // is strict, so a forecast step at the very time of the last reading does not give two points
    // at one place.
    const double lastReading = samples.empty() ? series.start : samples.back().time;
    for (const WindSample& step : series.forecast) {
        if (step.time > lastReading) {
            samples.push_back(step);
        }
    }
    return samples;
}

// An area under (or between) the curves and the average line over it. On an
// opaque plot the area gets the opaque colour it would blend to, which costs
// a third of blending each pixel.
void paintLines(Canvas& canvas, const WindGraphStyle& style, const GraphFrame& frame,
                const std::vector<WindSample>& samples) {
    // Only the area is painted here. The lines come from paintCurves, which paint calls after the
    // grid so that they lie on top of it. Kind line2 fills from the average down to zero, line1
    // between gust and lull.
    const bool line2 = style.kind == WindGraphStyle::Kind::line2;
    Rgba area = kAverageColour.withAlpha(line2 ? 0.3 : 0.22);
    if (style.plotBackground.alpha >= 1.0) {
        area = blended(style.plotBackground, area);
    }
    if (line2) {
        canvas.fillPolygon(bandBetween(samples, frame, &WindSample::average, nullptr), area);
    } else {
        canvas.fillPolygon(bandBetween(samples, frame, &WindSample::gust, &WindSample::lull), area);
    }
}

void paintCurves(Canvas& canvas, const WindGraphStyle& style, const GraphFrame& frame,
                 const std::vector<WindSample>& samples) {
    // One device pixel in canvas units, the least width at which a line stays visible when the
    // canvas is scaled down.
    const double hairline = 1.0 / canvas.scale();
    // Only line2 strokes the gusts; in line1 they already form the upper edge of the area.
    if (style.kind == WindGraphStyle::Kind::line2) {
        canvas.strokePolyline(lineThrough(samples, frame, &WindSample::gust), std::max(hairline, 1.0),
                              kGustColour);
    }
    canvas.strokePolyline(lineThrough(samples, frame, &WindSample::average), std::max(hairline, 2.0),
                          kAverageColour);
}

// Samples without a direction do not count. If the nearest one is more than an hour away the
// result is null, so a gap in the data shows no arrow. The pointer refers into the given vector
// and is valid only as long as that is.
const WindSample* sampleNear(const std::vector<WindSample>& samples, double time) {
    const WindSample* nearest = nullptr;
    for (const WindSample& sample : samples) {
        if (sample.direction &&
            (nearest == nullptr || std::fabs(sample.time - time) < std::fabs(nearest->time - time))) {
            nearest = &sample;
        }
    }
    return nearest != nullptr && std::fabs(nearest->time - time) <= kGraphHour ? nearest : nullptr;
}

void paintArrows(Canvas& canvas, const GraphFrame& frame, const WindSeries& series, int everyHours,
                 const Rgba& colour) {
    const double rowCentre = frame.bottom + kGraphArrowRow / 2.0 + 2.0;
    const double step = everyHours * kGraphHour;
    // Half a row is kept free at both sides, so no arrow reaches out of the plot into the fixed
    // axis strip.
    const double edge = kGraphArrowRow * 0.5;
    std::vector<CanvasArrow> arrows;
    // Starts at the first multiple of the step at or after the start: with hourly arrows, a start
    // of 5000 gives 7200.
    for (double time = std::ceil(frame.start / step) * step; time <= frame.end; time += step) {
        if (frame.x(time) < frame.left + edge || frame.x(time) > frame.right - edge) {
            continue;
        }
        const auto& samples = time <= series.now ? series.observed : series.forecast;
        if (const WindSample* sample = sampleNear(samples, time)) {
            // Arrows point where the wind blows to.
            arrows.push_back({{frame.x(time), rowCentre}, kGraphArrowRow * 0.8, *sample->direction + 180.0});
        }
    }
    canvas.fillArrows(arrows, colour);
}

// Night runs from 20:00 up to, but not including, 06:00 local time. It changes only on full hours,
// which the search for stripe edges relies on.
bool isLocalNight(double time, int utcOffsetHours) {
    const int hour = TimeText::hour(time, utcOffsetHours);
    return hour >= 20 || hour < 6;
}

// The plot's background in stripes: local nights darker, the forecast after
// now tinted. Each stripe is filled once, edges on whole pixels, so the
// background costs one pass over the plot.
void paintPlotBackground(Canvas& canvas, const GraphFrame& frame, const WindGraphStyle& style,
                         const WindSeries& series) {
    // On a dark plot both shades are white, so there nights come out slightly lighter instead. A
    // plot less than half opaque counts as dark.
    const bool darkPlot = style.plotBackground.alpha < 0.5 || style.plotBackground.luminance() < 0.5;
    const Rgba nightShade = darkPlot ? Rgba{1, 1, 1, 0.06} : Rgba{0.1, 0.15, 0.3, 0.07};
    const Rgba futureTint = darkPlot ? Rgba{1, 1, 1, 0.04} : Rgba{0.2, 0.45, 0.85, 0.06};
    std::vector<double> cuts{frame.start, frame.end};
    if (series.now > frame.start && series.now < frame.end) {
        cuts.push_back(series.now);
    }
    const double offset = series.utcOffsetHours * kGraphHour;
    // Rounds down to a full local hour and shifts back to UTC, so the loop walks along local
    // hours. The check inside drops an hour at or before the start, which is already a cut.
    for (double hour = std::floor((frame.start + offset) / kGraphHour) * kGraphHour - offset;
         hour < frame.end; hour += kGraphHour) {
        if (hour > frame.start && isLocalNight(hour, series.utcOffsetHours) !=
                                      isLocalNight(hour - kGraphHour, series.utcOffsetHours)) {
            cuts.push_back(hour);
        }
    }
    // Sorting turns the cuts into neighbouring pairs, each with one shade throughout, so its
    // middle can decide the colour. A graph from 12:00 to 24:00 with now at 15:00 is cut at 12,
    // 15, 20 and 24: plain, tinted, then tinted and night.
    std::sort(cuts.begin(), cuts.end());
    const double scale = canvas.scale();
    auto snapped = [scale](double x) { return std::round(x * scale) / scale; };
    const bool opaque = style.plotBackground.alpha >= 1.0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double middle = (cuts[i] + cuts[i + 1]) / 2.0;
        Rgba colour = style.plotBackground;
        if (isLocalNight(middle, series.utcOffsetHours)) {
            colour = blended(colour, nightShade);
        }
        if (middle > series.now) {
            colour = blended(colour, futureTint);
        }
        // Neighbouring stripes round the same cut to the same pixel edge, so they meet without a
        // gap or an overlap. At scale 2, 10.3 becomes 10.5.
        const double left = snapped(frame.x(cuts[i]));
        const double right = snapped(frame.x(cuts[i + 1]));
        canvas.fillRect(left, frame.top, right - left, frame.bottom - frame.top, colour, opaque);
    }
}

} // namespace

// Any other word, including an empty one, gives line1.
WindGraphStyle::Kind WindGraphStyle::kindNamed(const std::string& word) {
    if (word == "line2") {
        return Kind::line2;
    }
    if (word == "bar") {
        return Kind::bar;
    }
    return Kind::line1;
}

WindSeries WindSeries::forPlace(const WeatherPlace& place, double start, double end, double now,
                                const std::string& unitWord, int modelId, bool virtualObservations,
                                double samplesWidth) {
    WindSeries series;
    series.start = start;
    series.end = end;
    series.now = now;
    series.utcOffsetHours = place.utcOffsetHours;
    series.unitWord = unitWord;
    // Keeps a missing value missing, so it never turns into a speed of 0.
    auto inUnit = [&](const std::optional<double>& metresPerSecond) -> std::optional<double> {
        if (!metresPerSecond) {
            return std::nullopt;
        }
        return Units::wind(*metresPerSecond, unitWord);
    };

    // These two types get readings only when virtual observations are asked for; every other type
    // always does.
    const bool isPoint = place.type == SpotCodes::nowcastPoint || place.type == SpotCodes::userSpot;
    if (!isPoint || virtualObservations) {
        // Asks for about one reading per two units of width. A day drawn 600 wide gives 86400 /
        // 300 = 288 seconds between readings; without a width the step is 0.
        const double step = samplesWidth > 0 ? (end - start) / (samplesWidth / 2.0) : 0.0;
        for (const Observation& reading : place.readings(start, std::min(end, now), now, step)) {
            // A reading without an average is dropped, even if it has a gust.
            if (reading.average) {
                series.observed.push_back({reading.time, inUnit(reading.lull), inUnit(reading.average),
                                           inUnit(reading.gust), reading.direction});
            }
        }
    }

    const std::vector<const ForecastModelInfo*> models = place.models();
    // The first model is the default, and stays so when no model has the wanted id. A place
    // without models gets no forecast.
    const ForecastModelInfo* model = models.empty() ? nullptr : models.front();
    for (const ForecastModelInfo* candidate : models) {
        if (candidate->id == modelId) {
            model = candidate;
        }
    }
    if (model != nullptr && end > now) {
        const ForecastRun run = ForecastModel::latestRun(*model, now);
        series.forecastName = model->name;
        for (const ForecastStep& step :
             ForecastModel::steps(*model, run, place.climate, place.hasWaves, std::max(start, now), end)) {
            series.forecast.push_back(
                {step.time, std::nullopt, inUnit(step.windSpeed), inUnit(step.windGust), step.windDirection});
        }
    }
    return series;
}

void WindGraph::paint(Canvas& canvas, const WindGraphStyle& style, const WindSeries& series) {
    // An empty or reversed time range would make the frame divide by zero or run backwards.
    if (!canvas.isValid() || series.end <= series.start) {
        return;
    }
    // At font size 11, text disappears once the scale falls below about 0.55. The margins shrink
    // with it, so a small picture keeps more room for the plot.
    const bool text = style.labels && kGraphFontSize * canvas.scale() >= kSmallestReadableTextPixels;
    const double font = kGraphFontSize;
    const double hairline = 1.0 / canvas.scale();
    auto snapped = [&canvas](double x) { return std::round(x * canvas.scale()) / canvas.scale(); };

    GraphFrame frame;
    frame.start = series.start;
    frame.end = series.end;
    const double strongest = strongestGust(series, false);
    // Leaves 10% of headroom and rounds up to a full step. A strongest gust of 18 gives 19.8, step
    // 5 and top speed 20; calm weather counts as 5, giving 5.5, step 1 and top speed 6.
    const double step = niceSpeedStep(std::max(strongest, 5.0) * 1.1);
    frame.topSpeed = std::ceil(std::max(strongest, 5.0) * 1.1 / step) * step;
    // Needs the top speed set above, since its label may be wider than the strip and then pushes
    // the plot to the right.
    frame.left = snapped(
        text ? std::max(kAxisStripWidth, canvas.textWidth(speedText(frame.topSpeed), font) + 8.0) : 2.0);
    frame.top = snapped(text ? font * 1.5 : 2.0);
    frame.right = snapped(canvas.width() - (text ? 6.0 : 2.0));
    frame.bottom =
        snapped(canvas.height() - (text ? font * 1.6 : 2.0) - (style.arrows ? kGraphArrowRow + 4.0 : 0.0));
    // Margins can use up a small canvas, even leaving a negative size; then only the background is
    // drawn.
    if (frame.right - frame.left < 4.0 || frame.bottom - frame.top < 4.0) {
        canvas.fill(style.graphBackground);
        return;
    }

    // Every pixel is painted once: the margins in the graph's background,
    // the plot in its stripes.
    if (style.plotBackground.alpha >= 1.0) {
        canvas.fillRect(0, 0, canvas.width(), frame.top, style.graphBackground, true);
        canvas.fillRect(0, frame.bottom, canvas.width(), canvas.height() - frame.bottom,
                        style.graphBackground, true);
        canvas.fillRect(0, frame.top, frame.left, frame.bottom - frame.top, style.graphBackground, true);
        canvas.fillRect(frame.right, frame.top, canvas.width() - frame.right, frame.bottom - frame.top,
                        style.graphBackground, true);
    } else {
        // A translucent plot lets the graph's background show through, so that has to lie under
        // the stripes too.
        canvas.fill(style.graphBackground);
    }
    paintPlotBackground(canvas, frame, style, series);

    const std::vector<WindSample> samples = joined(series);
    // Areas go under the grid, which would otherwise be hidden by them; bars are drawn over it
    // later.
    if (style.kind != WindGraphStyle::Kind::bar) {
        paintLines(canvas, style, frame, samples);
    }

    // The grid: speeds across, hours up and down.
    const double hoursAcross = (series.end - series.start) / kGraphHour;
    // Without text, a width of 30 stands in for the label, which keeps grid lines at least 48
    // apart up to a step of 24 hours.
    const int everyHours =
        labelEveryHours(hoursAcross, frame.right - frame.left, text ? canvas.textWidth("00:00", font) : 30.0);
    const double labelStep = everyHours * kGraphHour;
    std::vector<CanvasPoint> grid;
    // The extra half step makes sure that rounding does not lose the line at the top speed. Zero
    // gets no grid line, as the axis lies there.
    for (double speed = step; speed < frame.topSpeed + step / 2; speed += step) {
        grid.push_back({frame.left, frame.y(speed)});
        grid.push_back({frame.right, frame.y(speed)});
    }
    const double offset = series.utcOffsetHours * kGraphHour;
    // Rounds up in local time and shifts back. At offset 2 with 6-hour labels, a start at 07:00
    // UTC is 09:00 local, so the first label is 12:00 local, 10:00 UTC.
    const double firstLabel = std::ceil((series.start + offset) / labelStep) * labelStep - offset;
    for (double time = firstLabel; time <= series.end; time += labelStep) {
        grid.push_back({frame.x(time), frame.top});
        grid.push_back({frame.x(time), frame.bottom});
    }
    Rgba gridColour = style.axes.withAlpha(style.axes.alpha * 0.25);
    if (style.plotBackground.alpha >= 1.0) {
        gridColour = blended(style.plotBackground, gridColour);
    }
    canvas.strokeSegments(grid, hairline, gridColour);

    if (style.kind == WindGraphStyle::Kind::bar) {
        // Readings and forecast are passed separately, not joined, so that the forecast's bars can
        // be paler.
        paintBars(canvas, frame, series.observed, 1.0);
        paintBars(canvas, frame, series.forecast, 0.45);
    } else {
        paintCurves(canvas, style, frame, samples);
    }

    // Axes and the line at now.
    canvas.strokeSegments({{frame.left, frame.top},
                           {frame.left, frame.bottom},
                           {frame.left, frame.bottom},
                           {frame.right, frame.bottom}},
                          std::max(hairline, 1.0), style.axes);
    if (series.now > series.start && series.now < series.end) {
        const double nowX = frame.x(series.now);
        canvas.strokeDashedSegment({nowX, frame.top}, {nowX, frame.bottom}, std::max(hairline, 1.0),
                                   style.axes.withAlpha(style.axes.alpha * 0.8), 3.0);
    }
    if (style.arrows) {
        paintArrows(canvas, frame, series, everyHours, style.axes);
    }
    // All that follows is text, including the maximum, the empty notice and the watermark, so a
    // small picture has none of it.
    if (!text) {
        return;
    }

    for (double speed = step; speed < frame.topSpeed + step / 2; speed += step) {
        canvas.drawText(speedText(speed), {frame.left - 4.0, frame.y(speed)}, font, style.axes,
                        TextAlign::right);
    }
    const double labelY = canvas.height() - font * 0.8;
    for (double time = firstLabel; time <= series.end; time += labelStep) {
        // Midnight shows the weekday in bold instead of 00:00, marking where a day begins.
        const bool midnight = TimeText::hour(time, series.utcOffsetHours) == 0;
        const std::string label = midnight ? TimeText::weekdayName(time, series.utcOffsetHours)
                                           : hourLabel(time, series.utcOffsetHours);
        // A label near either end stands wholly inside the plot.
        const double half = canvas.textWidth(label, font, midnight) / 2.0 + 1.0;
        // The left limit is applied last and so wins if a label is wider than the plot, which
        // keeps it out of the fixed axis strip.
        const double x = std::max(frame.left + half, std::min(frame.x(time), frame.right - half));
        canvas.drawText(label, {x, labelY}, font, style.axes, TextAlign::centre, midnight);
    }
    canvas.drawText(Units::windLabel(series.unitWord), {frame.left, font * 0.75}, font, style.axes,
                    TextAlign::left, true);
    // Counts readings only, never the forecast, although the scale covers both. It is rounded to
    // one decimal first, so 17.96 is written as 18.
    if (style.maxSpeed && !series.observed.empty()) {
        canvas.drawText("max " + speedText(std::round(strongestGust(series, true) * 10.0) / 10.0),
                        {frame.right, font * 0.75}, font, kGustColour, TextAlign::right);
    }
    if (series.observed.empty() && series.forecast.empty()) {
        canvas.drawText("No wind data", {(frame.left + frame.right) / 2.0, (frame.top + frame.bottom) / 2.0},
                        font * 1.2, style.axes, TextAlign::centre);
    }
    if (style.watermark) {
        canvas.drawText("Velmora", {frame.right - 4.0, frame.bottom - font * 0.8}, font,
                        style.axes.withAlpha(0.3), TextAlign::right, true);
    }
}

} // namespace standin
