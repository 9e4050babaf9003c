/*
 * Keeps a list of titles with one selected index and one highlighted index, and draws them as
 * equal parts of a rounded box. Hit testing and drawing share the same segment rectangles, so a
 * touch lands on the segment that is seen there. While a touch is tracked only the highlight
 * moves; the selection changes when the touch ends on a segment, and the targets are then told.
 * Edits to the list shift or clear the selected index so that it does not slide onto a different
 * title.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextStyle.h"

namespace ui {

namespace {

constexpr double kSegmentCornerRadius = 4;
// Applied on each side of the title, unlike the smaller inset used when drawing.
constexpr double kSegmentHorizontalPadding = 12;

} // namespace

SegmentedControl::SegmentedControl(fnd::Passkey key, std::vector<std::string> titles, const gfx::Rect& frame)
    : Control(key, frame), titles_(std::move(titles)) {
    // A clear, non-opaque view lets what lies behind show outside the rounded corners, and through
    // the segments when the tint is light.
    setBackgroundColor(gfx::Color::clearColor());
    setOpaque(false);
}

std::string SegmentedControl::className() const {
    return "SegmentedControl";
}

// kNoSegment is -1 and so out of range too, which lets displayedText pass the selection without a
// check of its own.
std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) {
        return {};
    }
    return titles_[static_cast<size_t>(index)];
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, long index) {
    if (index < 0 || index >= numberOfSegments()) {
        return;
    }
    titles_[static_cast<size_t>(index)] = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, long index) {
    // Clamping to the count itself, not the last index, allows appending: with three segments,
    // index 9 becomes 3 and index -2 becomes 0.
    const long at = std::clamp(index, 0L, numberOfSegments());
    titles_.insert(titles_.begin() + at, std::move(title));
    // A segment at or after the insertion point moves one to the right. With 1 selected, inserting
    // at 1 makes it 2, while inserting at 2 leaves it at 1.
    if (selected_ != kNoSegment && selected_ >= at) {
        ++selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(long index) {
    if (index < 0 || index >= numberOfSegments()) {
        return;
    }
    titles_.erase(titles_.begin() + index);
    // Removing the selected segment leaves none selected rather than picking a neighbour. Removing
    // an earlier one shifts the index: with 2 selected, removing 0 makes it 1. No event is sent in
    // either case.
    if (selected_ == index) {
        selected_ = kNoSegment;
    } else if (selected_ > index) {
        --selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

// An empty optional returns the control to the default blue in tint().
void SegmentedControl::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

void SegmentedControl::setFont(const gfx::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

gfx::Color SegmentedControl::tint() const {
    return tintColor_.value_or(gfx::Color::withRGB255(0, 122, 255));
}

gfx::Rect SegmentedControl::rectForSegmentAtIndex(long index) const {
    // With no segments each index is out of range, so this check also keeps the division below
    // from dividing by zero.
    if (index < 0 || index >= numberOfSegments()) {
        return gfx::Rect::null();
    }
    const double width = bounds().width() / static_cast<double>(numberOfSegments());
    // Starts from the bounds' origin. With bounds 300 wide at x 0 and three segments, index 1
    // covers x 100 to 200.
    return {bounds().minX() + width * static_cast<double>(index), bounds().minY(), width, bounds().height()};
}

long SegmentedControl::segmentAtPoint(gfx::Point point) const {
    for (long index = 0; index < numberOfSegments(); ++index) {
        if (rectForSegmentAtIndex(index).contains(point)) {
            return index;
        }
    }
    return kNoSegment;
}

// The offered size is ignored. Segments are equally wide, so the widest title sets the width of
// them all: a widest title of 40 with three segments gives (40 + 24) * 3 = 192. An empty control
// counts as one segment and is 24 wide.
gfx::Size SegmentedControl::sizeThatFits(gfx::Size) const {
    gfx::TextStyle style;
    style.font = font_;
    style.numberOfLines = 1;
    double widest = 0;
    for (const auto& title : titles_) {
        widest = std::max(widest, gfx::TextLayout::measure(title, style).width);
    }
    return {(widest + 2 * kSegmentHorizontalPadding) * static_cast<double>(std::max(1L, numberOfSegments())),
            kDefaultHeight};
}

bool SegmentedControl::beginTracking(gfx::Point point) {
    highlightedSegment_ = segmentAtPoint(point);
    setNeedsDisplay();
    return highlightedSegment_ != kNoSegment;
}

// Leaving the segments clears the highlight but returns true, so a finger that slides back
// highlights a segment again. A repaint is asked for only when the segment changes.
bool SegmentedControl::continueTracking(gfx::Point point) {
    const long under = segmentAtPoint(point);
    if (under != highlightedSegment_) {
        highlightedSegment_ = under;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTracking(gfx::Point point, bool inside) {
    const long tapped = inside ? segmentAtPoint(point) : kNoSegment;
    highlightedSegment_ = kNoSegment;
    setNeedsDisplay();
    // Lifting outside, or on the segment already selected, sends nothing. A momentary control
    // skips the second test, so repeated taps on one segment each send the event.
    if (tapped == kNoSegment || (tapped == selected_ && !momentary_)) {
        return;
    }
    // A momentary control shows the tapped segment as selected only while
    // its targets run.
    selected_ = tapped;
    // Sent after selected_ is set, so that targets reading the index see the tapped segment.
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    if (momentary_) {
        selected_ = kNoSegment;
    }
}

// Drops the highlight only; the selection stays and no event is sent.
void SegmentedControl::cancelTracking() {
    highlightedSegment_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const gfx::Color color = isEnabled() ? tint() : tint().withAlpha(0.4);
    // Half a point in, a border one wide lies wholly inside the rectangle.
    const gfx::Rect outline = rect.insetBy(0.5, 0.5);
    // A light tint marks a control on a dark screen: the screen shows through
    // the segments and the selected title is dark on the tint.
    const bool lightTint = 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue() > 0.7;
    // The default blue weighs about 0.587 * 0.48 + 0.114 = 0.39, so it gets the white backing;
    // pure white weighs 1 and does not. Alpha plays no part in the sum.
    if (!lightTint) {
        context.setFillColor(gfx::Color::whiteColor());
        context.fillRoundedRect(outline, kSegmentCornerRadius);
    }
    for (long index = 0; index < numberOfSegments(); ++index) {
        const gfx::Rect segment = rectForSegmentAtIndex(index);
        const bool selected = index == selected_;
        const bool highlighted = index == highlightedSegment_;
        if (selected || highlighted) {
            auto guard = context.savedState();
            // The clip rounds the fill of the end segments to match the box. It is held in this
            // block's guard so that the title and divider are drawn without it.
            context.clipToPath(gfx::Path::roundedRect(outline, kSegmentCornerRadius));
            // A segment both selected and highlighted gets the full fill.
            context.setFillColor(selected ? color : color.withAlpha(0.2));
            context.fillRect(segment);
        }
        gfx::TextStyle style;
        style.font = font_;
        style.color = selected ? (lightTint ? gfx::Color::withWhite(0.1) : gfx::Color::whiteColor()) : color;
        style.alignment = gfx::TextAlignment::Center;
        style.verticalAlignment = gfx::VerticalAlignment::Center;
        style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        style.numberOfLines = 1;
        context.drawText(titles_[static_cast<size_t>(index)], segment.insetBy(4, 0), style);
        // Each segment but the first draws its left edge, which puts one line between neighbours
        // and none on the outer border.
        if (index > 0) {
            context.setStrokeColor(color);
            context.setLineWidth(1);
            context.strokeLine({segment.minX(), segment.minY()}, {segment.minX(), segment.maxY()});
        }
    }
    // The border comes last so that the segment fills do not cover it.
    context.setStrokeColor(color);
    context.setLineWidth(1);
    context.strokeRoundedRect(outline, kSegmentCornerRadius);
}

std::string SegmentedControl::description() const {
    std::string text = View::description() + " [";
    for (long index = 0; index < numberOfSegments(); ++index) {
        // Titles A and B with the second selected read as [A|*B].
        text += (index ? "|" : "") + std::string(index == selected_ ? "*" : "") +
                titles_[static_cast<size_t>(index)];
    }
    text += "]";
    if (!isEnabled()) {
        text += " disabled";
    }
    return text;
}

std::string SegmentedControl::displayedText() const {
    return titleForSegmentAtIndex(selected_);
}

} // namespace ui
