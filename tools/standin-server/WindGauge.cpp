/*
 * Draws a single gauge picture onto a canvas, either a compass dial with ticks, letters, arrow and
 * speed, or a status dot with a reason below it. WindGauge::paint clears the canvas, takes its
 * middle as the centre and hands both to one of two painters, chosen by the style's dot flag.
 * Nothing is kept between calls, and the painters put lower limits on radius and text size so that
 * a tiny style still draws.
 */
#include "tools/standin-server/WindGauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/standin-server/SpotData.h"

namespace standin {

namespace {

// Turns a compass bearing into a canvas point. Zero is up and angles run clockwise; y grows
// downwards, so the cosine is subtracted. With radius 40, 90 degrees lands 40 to the right of the
// centre.
CanvasPoint onDial(CanvasPoint centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x + radius * std::sin(radians), centre.y - radius * std::cos(radians)};
}

void paintDial(Canvas& canvas, const WindGaugeStyle& style, const WindGaugeReading& reading,
               CanvasPoint centre) {
    const double radius = std::max(4.0, style.radius);
    canvas.strokeCircle(centre, radius, std::max(1.0, style.majorTickWidth * 0.75), style.line);
    std::vector<CanvasPoint> major;
    std::vector<CanvasPoint> minor;
    // Gives 12 major and 24 minor ticks. Each adds two points, rim end first, and the two lists
    // let each width be stroked in one call.
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const bool isMajor = degrees % 30 == 0;
        const double length = isMajor ? style.majorTickLength : style.minorTickLength;
        auto& ticks = isMajor ? major : minor;
        ticks.push_back(onDial(centre, radius, degrees));
        ticks.push_back(onDial(centre, radius - length, degrees));
    }
    canvas.strokeSegments(minor, std::max(1.0, style.minorTickWidth), style.line);
    canvas.strokeSegments(major, std::max(1.0, style.majorTickWidth), style.line);

    const double letterSize = std::max(6.0, style.fontSize * 0.42);
    // With the default style the letters are 10.08 high and sit at 40 - 7 - 9.07 = 23.93 from the
    // centre. On a dial too small for them they are left out.
    const double letterRadius = radius - style.majorTickLength - letterSize * 0.9;
    if (letterRadius > letterSize) {
        // East and west give way to a wide speed.
        const double speedHalf = canvas.textWidth(reading.speedText, style.fontSize, true) / 2.0;
        // Step 2 visits only N and S. With the defaults, all four stay while the speed is narrower
        // than about 35.7.
        const int step = speedHalf + letterSize * 0.6 < letterRadius ? 1 : 2;
        const char* const letters[] = {"N", "E", "S", "W"};
        for (int i = 0; i < 4; i += step) {
            canvas.drawText(letters[i], onDial(centre, letterRadius, i * 90.0), letterSize,
                            style.line.withAlpha(0.7), TextAlign::centre);
        }
    }
    if (reading.direction >= 0) {
        // On the rim where the wind comes from, pointing to where it blows.
        canvas.fillArrow(
            {onDial(centre, radius * 0.8, reading.direction), radius * 0.42, reading.direction + 180.0},
            style.arrow);
    }
    if (!reading.speedText.empty()) {
        canvas.drawText(reading.speedText, {centre.x, centre.y - style.fontSize * 0.15}, style.fontSize,
                        style.line, TextAlign::centre, true);
    }
    if (!reading.directionText.empty()) {
        canvas.drawText(reading.directionText, {centre.x, centre.y + style.fontSize * 0.75},
                        std::max(6.0, style.fontSize * 0.5), style.line, TextAlign::centre);
    }
}

void paintDot(Canvas& canvas, const WindGaugeStyle& style, const WindGaugeReading& reading,
              CanvasPoint centre) {
    const double radius = std::max(2.0, style.radius);
    const double textSize = std::max(6.0, style.fontSize * 0.5);
    // The dot moves up to make room for the text below it, by 9.6 with the default font size.
    const CanvasPoint dotCentre{centre.x, centre.y - textSize * 0.8};
    canvas.fillCircle(dotCentre, radius, style.dotColour);
    canvas.strokeCircle(dotCentre, radius, 1.0, style.line.withAlpha(0.8));
    canvas.drawText(WindGauge::statusText(style.messageCode), {centre.x, dotCentre.y + radius + textSize},
                    textSize, style.line, TextAlign::centre);
    if (!reading.directionText.empty()) {
        canvas.drawText(reading.directionText, {centre.x, dotCentre.y + radius + textSize * 2.2}, textSize,
                        style.line.withAlpha(0.7), TextAlign::centre);
    }
}

} // namespace

void WindGauge::paint(Canvas& canvas, const WindGaugeStyle& style, const WindGaugeReading& reading) {
    if (!canvas.isValid()) {
        return;
    }
    // By default both colours are equal, so the picture starts out fully clear.
    canvas.fill(style.imageBackground == style.transparent ? Rgba{0, 0, 0, 0} : style.imageBackground);
    const CanvasPoint centre{canvas.width() / 2.0, canvas.height() / 2.0};
    if (style.dot) {
        paintDot(canvas, style, reading, centre);
    } else {
        paintDial(canvas, style, reading, centre);
    }
}

std::string WindGauge::statusText(int messageCode) {
    switch (messageCode) {
    case SpotCodes::inactive:
        return "Inactive";
    case SpotCodes::down:
        return "Down";
    case SpotCodes::late:
        return "Late";
    default:
        return "No data";
    }
}

} // namespace standin
