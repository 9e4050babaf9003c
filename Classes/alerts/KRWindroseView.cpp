/*
 * Draws sixteen on/off flags as wedges of a circle and, in picker mode, flips them by touch.
 * layOutCircle() turns the bounds into the centre, radius and square that drawing and touch
 * handling both read, so it runs at construction and again at a change of size. Both also share
 * sectorStartAngle() and sectorEndAngle(), which keeps the wedge on screen in line with the sector
 * a finger switches. Touches ask for the redraw themselves; setDirection() does not.
 */
#include "Classes/alerts/KRWindroseView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Classes/server/DebugOutput.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Touch.h"

namespace {

constexpr double kRosePickerMargin = 44;
constexpr double kRoseSmallMargin = 22;
// Neighbouring wedges leave a gap of twice this between them.
constexpr float kRoseWedgeInsetDegrees = 1;
constexpr double kRoseIconSide = 16;
constexpr double kRoseIconDistance = 0.8;

float roseRadians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

struct RoseLetter {
    const char* text;
    gfx::Point baseline;
};

} // namespace

KRWindroseView::KRWindroseView(fnd::Passkey key, const gfx::Rect& frame, bool pickerMode)
    : ui::View(key, frame), pickerMode_(pickerMode) {
    setOpaque(false);
    setUserInteractionEnabled(pickerMode);
    // The clear circle must open onto the map below, not through it.
    layer().setShouldRasterize(pickerMode);
    layOutCircle();
}

// A 320 by 480 picker gets a side of 320 - 44 = 276, left and top 22 and radius 136; at 480 by 320
// side and top stay the same and left becomes 102. The radius is 2 less than half the side, so the
// wedges end just inside the outline drawn on circleRect_.
void KRWindroseView::layOutCircle() {
    const double margin = pickerMode_ ? kRosePickerMargin : kRoseSmallMargin;
    const double width = bounds().width();
    const double height = bounds().height();
    const double side = width < height ? width - margin : height - margin;
    // A tall rose keeps its circle at the top, half the margin from each
    // edge; a wide one keeps that margin above and below and centres it
    // across, where the width would put it lower than the view reaches.
    const double left = (width - side) / 2;
    const double top = (std::min(width, height) - side) / 2;
    circleRect_ = gfx::Rect(left, top, side, side);
    circleRadius_ = static_cast<float>(side / 2 - 2);
    circleCenter_ = {circleRect_.minX() + side / 2, circleRect_.minY() + side / 2};
}

void KRWindroseView::boundsSizeDidChange(gfx::Size oldSize) {
    ui::View::boundsSizeDidChange(oldSize);
    layOutCircle();
    setNeedsDisplay();
}

KRWindroseView::~KRWindroseView() = default;

std::shared_ptr<KRWindroseView> KRWindroseView::initWithFrame(const gfx::Rect& frame, bool pickerMode) {
    return fnd::make<KRWindroseView>(frame, pickerMode);
}

std::string KRWindroseView::className() const {
    return "KRWindroseView";
}

void KRWindroseView::setDirection(std::size_t index, bool enabled) {
    if (index >= kSectorCount) {
        KR_REPORT_ASSERT("Invalid direction index %lu", static_cast<unsigned long>(index));
        return;
    }
    directions_[index] = enabled;
}

bool KRWindroseView::direction(std::size_t index) const {
    if (index >= kSectorCount) {
        KR_REPORT_ASSERT("Invalid direction index %lu", static_cast<unsigned long>(index));
        return false;
    }
    return directions_[index];
}

// Compass angles count from north and screen angles from +x, hence the 90 taken off; the half
// steps centre a sector on its direction. Sector 0 runs from -101.25 to -78.75, sector 4 (east)
// from -11.25 to 11.25.
float KRWindroseView::sectorStartAngle(std::size_t index) {
    return (static_cast<float>(index) - 0.5f) * kSectorDegrees - 90.0f;
}

float KRWindroseView::sectorEndAngle(std::size_t index) {
    return (static_cast<float>(index) + 0.5f) * kSectorDegrees - 90.0f;
}

// The order matters: the circle can be cleared only out of a ground already painted, and the blend
// mode must be back to normal before the wedges. The fill colour is set here because
// drawEnabledSlices() uses whichever is current.
void KRWindroseView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    context.setShouldAntialias(true);
    if (pickerMode_) {
        context.setFillColor(gfx::Color::blackColor());
        context.fillRect(bounds());
        // A hole through which the map below shows.
        context.setBlendMode(gfx::BlendMode::Clear);
        context.fillEllipse(circleRect_);
        context.setBlendMode(gfx::BlendMode::Normal);
    } else {
        context.setFillColor(gfx::Color::withWhite(30 / 255.0, 0.5));
        context.fillEllipse(circleRect_);
    }
    context.setStrokeColor(gfx::Color::withWhite(80 / 255.0, 1));
    context.setLineWidth(1);
    context.strokeEllipse(circleRect_);
    if (pickerMode_) {
        context.setFillColor(gfx::Color::withWhite(0, 0.8));
        drawEnabledSlices(false, context);
        drawDisabledSliceIcons(context);
    } else {
        context.setFillColor(gfx::Color::withWhite(130 / 255.0, 1));
        drawEnabledSlices(true, context);
    }
    drawCompassLetters(context);
}

// Each wedge is a closed subpath from the centre, and one fillPath() paints them together. With a
// degree taken off both ends, sector 0 covers -100.25 to -79.75. When no flag matches, nothing is
// filled.
void KRWindroseView::drawEnabledSlices(bool value, gfx::DrawingContext& context) const {
    context.beginPath();
    bool any = false;
    for (std::size_t index = 0; index < kSectorCount; ++index) {
        if (directions_[index] != value) {
            continue;
        }
        const float start = sectorStartAngle(index) + kRoseWedgeInsetDegrees;
        const float end = sectorEndAngle(index) - kRoseWedgeInsetDegrees;
        context.moveTo(circleCenter_);
        context.addArc(circleCenter_, circleRadius_, roseRadians(start), roseRadians(end), true);
        context.closePath();
        any = true;
    }
    if (any) {
        context.fillPath();
    } else {
        context.beginPath();
    }
}

void KRWindroseView::drawDisabledSliceIcons(gfx::DrawingContext& context) const {
    const auto icon = gfx::Image::named(kNoDirectionImageName);
    if (!icon) {
        return;
    }
    const double distance = kRoseIconDistance * circleRadius_;
    for (std::size_t index = 0; index < kSectorCount; ++index) {
        if (directions_[index]) {
            continue;
        }
        // This angle counts clockwise from north, unlike sectorStartAngle(), so x takes the sine
        // and y, which grows downwards, minus the cosine. Sector 4 gives 90 degrees: its icon sits
        // 0.8 of the radius to the right, level with the centre.
        const float angle = roseRadians(static_cast<float>(index) * kSectorDegrees);
        const gfx::Point middle{circleCenter_.x + std::sin(angle) * distance,
                                circleCenter_.y - std::cos(angle) * distance};
        context.drawImage(*icon, gfx::Rect(middle.x - kRoseIconSide / 2, middle.y - kRoseIconSide / 2,
                                           kRoseIconSide, kRoseIconSide));
    }
}

void KRWindroseView::drawCompassLetters(gfx::DrawingContext& context) const {
    const double cx = circleCenter_.x;
    const double cy = circleCenter_.y;
    const double w = circleRect_.width();
    const double h = circleRect_.height();
    std::vector<RoseLetter> letters;
    // In the picker, N, NE and NW have heights measured from the view's top, where the circle
    // sits; the other heights follow the circle. The diagonal letters stand a fixed distance from
    // the centre line, chosen by device and not by the circle's size.
    if (pickerMode_) {
        const bool tablet = fnd::Device::isTablet();
        const double k = tablet ? 274 : 104;
        const double t = tablet ? 100 : 60;
        const double d = tablet ? 84 : 44;
        letters = {{"N", {cx - 5, 16}},
                   {"NE", {cx - 5 + k, t}},
                   {"E", {cx + w / 2 + 4, cy + 4}},
                   {"SE", {cx - 5 + k, cy + h / 2 + 18 - d}},
                   {"S", {cx - 5, cy + h / 2 + 18}},
                   {"SW", {cx - 20 - k, cy + h / 2 + 18 - d}},
                   {"W", {cx - w / 2 - 18, cy + 4}},
                   {"NW", {cx - 20 - k, t}}};
    } else {
        letters = {{"N", {cx - 3, 8}},
                   {"E", {cx + w / 2 + 2, cy + 3}},
                   {"S", {cx - 3, cy + h / 2 + 10}},
                   {"W", {cx - w / 2 - 10, cy + 3}}};
    }
    const gfx::Font font = gfx::Font::named("Helvetica", pickerMode_ ? 16 : 8);
    const gfx::Color grey = gfx::Color::withWhite(90 / 255.0, 1);
    for (const RoseLetter& letter : letters) {
        const std::string text = fnd::LocalizedStrings::localizedString(letter.text);
        // The points are baselines; the context places a line by its top.
        context.drawText(text, {letter.baseline.x, letter.baseline.y - font.ascent()}, font, grey);
    }
}

void KRWindroseView::touchesBegan(const ui::Touch& touch) {
    if (!pickerMode_) {
        return;
    }
    // No sector has index -1, so a new touch can switch back the sector the previous touch changed
    // last.
    lastChangedSector_ = -1;
    toggleSectorAt(touch.locationInView(this));
}

void KRWindroseView::touchesMoved(const ui::Touch& touch) {
    if (!pickerMode_) {
        return;
    }
    toggleSectorAt(touch.locationInView(this));
}

void KRWindroseView::touchesEnded(const ui::Touch&) {}

// Only the angle counts, so a point outside the circle still switches the sector it lies towards.
// atan() covers just the right half, hence the 180 added on the left: a point level with the
// centre there gives 0 + 180, inside sector 12 (168.75 to 191.25), west. Points straight above or
// below are handled apart, as the slope would divide by zero.
void KRWindroseView::toggleSectorAt(gfx::Point point) {
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    const float cx = static_cast<float>(circleCenter_.x);
    const float cy = static_cast<float>(circleCenter_.y);
    float angle = 0;
    if (x == cx) {
        angle = y < cy ? -90.0f : 90.0f;
    } else {
        angle = std::atan((cy - y) / (cx - x)) * 180.0f / std::numbers::pi_v<float>;
        if (x < cx) {
            angle += 180.0f;
        }
        if (angle > 260.0f) {
            angle -= 360.0f;
        }
    }
    for (std::size_t index = 0; index < kSectorCount; ++index) {
        const auto sector = static_cast<std::int32_t>(index);
        // Both bounds are exclusive and sectors do not overlap, so at most one flag flips.
        // Remembering it stops further moves within the sector from flipping it back; leaving for
        // another sector and returning does flip it again.
        if (angle > sectorStartAngle(index) && angle < sectorEndAngle(index) &&
            sector != lastChangedSector_) {
            directions_[index] = !directions_[index];
            lastChangedSector_ = sector;
        }
    }
    setNeedsDisplay();
}
