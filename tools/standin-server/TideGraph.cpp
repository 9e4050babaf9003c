/*
 * Renders a tide model's water level over a span of time as a PNG held in memory, using Cairo. One
 * TideCanvas, built after the input checks, maps times and levels to pixels for the curve, the day
 * marks and the line at now, which keeps them aligned. The order of drawing matters because each
 * step paints over the one before: background, water with its curve and dots, day marks, then now.
 */
#include "tools/standin-server/TideGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>

#include "tools/standin-server/TideModel.h"
#include "tools/standin-server/TimeText.h"

namespace standin {

namespace {

constexpr double kTideGraphDaySeconds = 86400.0;

// Maps a time to a column and a level to a row. Rows grow downwards, so low falls on bottom and
// high on top. The span's end must differ from its start and high from low, since both differences
// are divisors. On a picture 960 wide, 24 hours into a 72-hour span is column 320.
struct TideCanvas {
    double width;
    double height;
    double top;
    double bottom;
    double low;
    double high;
    TideGraph::Span span;

    double x(double time) const { return (time - span.start) / (span.end - span.start) * width; }
    double y(double level) const { return bottom - (level - low) / (high - low) * (bottom - top); }
};

// Cairo hands over the PNG in pieces; the closure is the string that collects them in order.
cairo_status_t appendTidePngBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void drawTideDayMarks(cairo_t* cr, const TideCanvas& canvas) {
    const double offset = canvas.span.utcOffsetHours * 3600.0;
    // Shifts to local time, rounds up to a whole day and shifts back. With an offset of -8 hours,
    // a start at 12:00 UTC is 04:00 local, so the next local midnight is 08:00 UTC on the
    // following day.
    const double firstMidnight =
        std::ceil((canvas.span.start + offset) / kTideGraphDaySeconds) * kTideGraphDaySeconds - offset;
    // Six-hour lines first, then the day marks over them.
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0.2, 0.3, 0.4, 0.18);
    // Starting a day early catches the six-hour lines between the span's start and the first
    // midnight; the test below drops those at or before the start.
    for (double time = firstMidnight - kTideGraphDaySeconds; time < canvas.span.end; time += 6 * 3600.0) {
        if (time > canvas.span.start) {
            // The half pixel centres the one-pixel line on a pixel column, which keeps it sharp
            // instead of spread over two.
            cairo_move_to(cr, std::floor(canvas.x(time)) + 0.5, canvas.top);
            cairo_line_to(cr, std::floor(canvas.x(time)) + 0.5, canvas.bottom);
        }
    }
    cairo_stroke(cr);

    const double fontSize = std::clamp(canvas.height * 0.07, 9.0, 16.0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontSize);
    static constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (double day = firstMidnight - kTideGraphDaySeconds; day < canvas.span.end;
         day += kTideGraphDaySeconds) {
        const double dayX = canvas.x(day);
        if (day > canvas.span.start) {
            cairo_set_source_rgb(cr, 0.12, 0.2, 0.3);
            cairo_set_line_width(cr, 2.0);
            cairo_move_to(cr, std::floor(dayX) + 0.5, 0);
            cairo_line_to(cr, std::floor(dayX) + 0.5, canvas.bottom);
            cairo_stroke(cr);
        }
        // The day's label sits at the start of its visible part.
        const double labelTime = std::max(day, canvas.span.start) + 1.0;
        const std::string local = TimeText::local(labelTime, canvas.span.utcOffsetHours);
        const std::string label =
            std::string(weekdays[TimeText::weekday(labelTime, canvas.span.utcOffsetHours)]) + " " +
            local.substr(5, 2) + "/" + local.substr(8, 2);
        cairo_set_source_rgb(cr, 0.12, 0.2, 0.3);
        cairo_move_to(cr, std::max(dayX, 0.0) + 4.0, fontSize + 3.0);
        cairo_show_text(cr, label.c_str());
    }
}

void drawTideCurve(cairo_t* cr, const TideCanvas& canvas, const TideModel& model) {
    // One segment for every two pixels, so a width of 960 gives 480 steps; very narrow pictures
    // still get two.
    const int steps = std::max(2, static_cast<int>(canvas.width / 2.0));
    const auto timeAt = [&canvas, steps](int step) {
        return canvas.span.start + (canvas.span.end - canvas.span.start) * step / steps;
    };
    cairo_move_to(cr, 0, canvas.y(model.heightAt(canvas.span.start)));
    for (int step = 1; step <= steps; ++step) {
        cairo_line_to(cr, canvas.x(timeAt(step)), canvas.y(model.heightAt(timeAt(step))));
    }
    // The open curve is saved before the path is extended to the bottom corners for filling.
    // Filling clears the path, and stroking the closed shape would draw a line along the picture's
    // sides and bottom, so the saved copy is put back for the stroke.
    cairo_path_t* curve = cairo_copy_path(cr);
    cairo_line_to(cr, canvas.width, canvas.height);
    cairo_line_to(cr, 0, canvas.height);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.16, 0.45, 0.75, 0.55);
    cairo_fill(cr);

    cairo_append_path(cr, curve);
    cairo_path_destroy(curve);
    cairo_set_source_rgb(cr, 0.05, 0.25, 0.55);
    cairo_set_line_width(cr, std::clamp(canvas.height / 100.0, 1.5, 3.0));
    cairo_stroke(cr);

    // Each dot is filled before the next is begun, which lets highs and lows have different
    // colours.
    for (const TideEvent& event : model.events(canvas.span.start, canvas.span.end)) {
        cairo_arc(cr, canvas.x(event.time), canvas.y(event.height), 3.5, 0, 2 * M_PI);
        if (event.high) {
            cairo_set_source_rgb(cr, 0.05, 0.25, 0.55);
        } else {
            cairo_set_source_rgb(cr, 0.85, 0.45, 0.1);
        }
        cairo_fill(cr);
    }
}

} // namespace

std::optional<std::string> TideGraph::png(const TideModel& model, const Span& span, int width, int height) {
    width = std::clamp(width, 1, kLargestSide);
    height = std::clamp(height, 1, kLargestSide);
    // Written as a negation so that a NaN bound is refused too; an empty span would divide by zero
    // in TideCanvas::x.
    if (!(span.end > span.start)) {
        return std::nullopt;
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    // Cairo returns a surface object even when creation fails, so the status has to be checked
    // rather than the pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();

    // A pale sky behind the water.
    cairo_set_source_rgb(cr, 0.93, 0.96, 0.99);
    cairo_paint(cr);

    // Room for the day labels above, and a margin so the curve never touches
    // the edges.
    const double labelRoom = std::clamp(height * 0.07, 9.0, 16.0) + 8.0;
    const double range = model.highestPossible() - model.lowestPossible();
    // The vertical scale comes from the model's limits, not from the levels inside the span, so a
    // station keeps the same scale from one day to the next.
    TideCanvas canvas{static_cast<double>(width),
                      static_cast<double>(height),
                      std::min(labelRoom + 4.0, height / 2.0),
                      height - 4.0,
                      model.lowestPossible() - range * 0.05,
                      model.highestPossible() + range * 0.05,
                      span};
    drawTideCurve(cr, canvas, model);
    drawTideDayMarks(cr, canvas);
    if (span.now >= span.start && span.now <= span.end) {
        cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, canvas.x(span.now), canvas.top);
        cairo_line_to(cr, canvas.x(span.now), canvas.bottom);
        cairo_stroke(cr);
    }

    cairo_surface_flush(surface.get());
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), &appendTidePngBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace standin
