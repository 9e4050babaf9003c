/*
 * Shows a data source's rows as side-by-side wheels and turns touches into selections. Counts,
 * titles and sizes are asked for on use, while selectedRows_ keeps just one row index per
 * component and is clamped when written and again when read. A touch picks a wheel, moves build up
 * dragOffset_, which drawRect() applies to that wheel alone, and the release goes through
 * settleDrag() to selectRowByUser(), the one path that tells the delegate. Geometry flows from
 * componentWidths() through rectForComponent() to drawing and hit testing, so the two stay
 * aligned.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/Describe.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

// Kept free at both edges when the width is shared out; wheels that ask for their own width are
// not held to it.
constexpr double kPickerSidePadding = 8;
constexpr double kPickerUnselectedAlpha = 0.45;
constexpr double kPickerBandLineAlpha = 0.5;

} // namespace

// A frame without a positive width keeps its origin but takes the whole default size, even if it
// gave a height: (10, 20, 0, 50) becomes (10, 20, 320, 216).
PickerView::PickerView(fnd::Passkey key, const gfx::Rect& frame)
    : View(key, frame.size.width > 0
                    ? frame
                    : gfx::Rect(frame.origin.x, frame.origin.y, kDefaultWidth, kDefaultHeight)) {
    setOpaque(false);
}

PickerView::~PickerView() = default;

std::string PickerView::className() const {
    return "PickerView";
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    // Selections made under the previous source survive only as far as the new one has components
    // and rows for them.
    dataSource_ = std::move(dataSource);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    setNeedsDisplay();
}

long PickerView::numberOfComponents() const {
    const auto source = dataSource();
    if (!source) {
        return 0;
    }
    // The data source takes a non-const picker, hence the cast; a negative answer counts as no
    // components, which keeps the later conversions to size_t valid.
    return std::max(0L, source->numberOfComponentsInPickerView(const_cast<PickerView&>(*this)));
}

long PickerView::numberOfRowsInComponent(long component) const {
    const auto source = dataSource();
    // The index is checked first, so the source is not asked about a component it did not report.
    if (!source || component < 0 || component >= numberOfComponents()) {
        return 0;
    }
    return std::max(0L, source->pickerViewNumberOfRowsInComponent(const_cast<PickerView&>(*this), component));
}

long PickerView::clampedRow(long row, long component) const {
    const long rows = numberOfRowsInComponent(component);
    // An empty component is handled apart because its upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    return rows == 0 ? 0 : std::clamp(row, 0L, rows - 1);
}

void PickerView::reloadAllComponents() {
    // Resizing keeps the rows of components that remain, starts added ones at row 0 and forgets
    // removed ones.
    selectedRows_.resize(static_cast<size_t>(numberOfComponents()), 0);
    for (long component = 0; component < static_cast<long>(selectedRows_.size()); ++component) {
        reloadComponent(component);
    }
    setNeedsDisplay();
}

void PickerView::reloadComponent(long component) {
    // Checked against the stored selections, not the data source, so a component added since the
    // last full reload is ignored here.
    if (component < 0 || component >= static_cast<long>(selectedRows_.size())) {
        return;
    }
    auto& selected = selectedRows_[static_cast<size_t>(component)];
    selected = clampedRow(selected, component);
    setNeedsDisplay();
}

void PickerView::selectRow(long row, long component, bool) {
    if (component < 0 || component >= numberOfComponents()) {
        return;
    }
    // The source may have gained components since the last reload; the storage must grow before it
    // is indexed below.
    if (static_cast<long>(selectedRows_.size()) < numberOfComponents()) {
        selectedRows_.resize(static_cast<size_t>(numberOfComponents()), 0);
    }
    selectedRows_[static_cast<size_t>(component)] = clampedRow(row, component);
    setNeedsDisplay();
}

long PickerView::selectedRowInComponent(long component) const {
    // A negative or too large component has no rows and leaves here, so the index below is never
    // negative.
    const long rows = numberOfRowsInComponent(component);
    if (rows == 0) {
        return -1;
    }
    const long selected = component < static_cast<long>(selectedRows_.size())
                              ? selectedRows_[static_cast<size_t>(component)]
                              : 0;
    // Clamps only the answer, leaving the stored row alone: a stored 7 reads as 4 while the
    // component has 5 rows.
    return std::clamp(selected, 0L, rows - 1);
}

bool PickerView::selectRowByUser(long row, long component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) {
        return false;
    }
    // Must be read before selectRow() overwrites it, or the comparison below would see no change.
    const long before = selectedRowInComponent(component);
    selectRow(row, component, true);
    if (row != before) {
        if (auto listener = delegate()) {
            listener->pickerViewDidSelectRowInComponent(*this, row, component);
        }
    }
    // True also when the wheel lands on the row it already had; only the delegate call depends on
    // a change.
    return true;
}

void PickerView::setShowsSelectionIndicator(bool shows) {
    showsSelectionIndicator_ = shows;
    setNeedsDisplay();
}

void PickerView::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

std::optional<gfx::AttributedString> PickerView::titleForRow(long row, long component) const {
    const auto listener = delegate();
    if (!listener || row < 0 || row >= numberOfRowsInComponent(component)) {
        return std::nullopt;
    }
    auto& self = const_cast<PickerView&>(*this);
    // The attributed title wins, and the plain one is asked for only when there is none.
    if (auto attributed = listener->pickerViewAttributedTitleForRowForComponent(self, row, component)) {
        return attributed;
    }
    if (auto plain = listener->pickerViewTitleForRowForComponent(self, row, component)) {
        return gfx::AttributedString(std::move(*plain));
    }
    return std::nullopt;
}

std::string PickerView::titleTextForRow(long row, long component) const {
    const auto title = titleForRow(row, component);
    return title ? title->string() : std::string();
}

double PickerView::rowHeightForComponent(long component) const {
    const auto listener = delegate();
    const double height =
        listener && component >= 0 && component < numberOfComponents()
            ? listener->pickerViewRowHeightForComponent(const_cast<PickerView&>(*this), component)
            : 0;
    // A missing delegate, or a height of zero or less, gives the default, so callers can divide by
    // the result.
    return height > 0 ? height : kDefaultRowHeight;
}

std::vector<double> PickerView::componentWidths() const {
    const long count = numberOfComponents();
    std::vector<double> widths(static_cast<size_t>(count), 0);
    // Leaves before the division by the count below.
    if (count == 0) {
        return widths;
    }
    // An equal share for each wheel: three in the default 320 points get (320 - 16 - 10) / 3 = 98.
    // It is worked out as if all shared, so a wheel that asks for its own width does not change
    // the others' share.
    const double shared = std::max(
        0.0, (bounds().width() - 2 * kPickerSidePadding - kComponentGap * static_cast<double>(count - 1)) /
                 static_cast<double>(count));
    const auto listener = delegate();
    for (long component = 0; component < count; ++component) {
        const double asked =
            listener ? listener->pickerViewWidthForComponent(const_cast<PickerView&>(*this), component) : 0;
        widths[static_cast<size_t>(component)] = asked > 0 ? asked : shared;
    }
    return widths;
}

gfx::Rect PickerView::rectForComponent(long component) const {
    const std::vector<double> widths = componentWidths();
    if (component < 0 || component >= static_cast<long>(widths.size())) {
        return gfx::Rect();
    }
    // The range check above guarantees at least one width, so this unsigned subtraction cannot
    // wrap.
    double total = kComponentGap * static_cast<double>(widths.size() - 1);
    for (double width : widths) {
        total += width;
    }
    // The wheels sit together in the middle, as wide as they asked to be.
    double x = bounds().minX() + (bounds().width() - total) / 2;
    // With wheels of 100 and 60 in 320 points the total is 165, so the first starts at 77.5 and
    // the second at 77.5 + 100 + 5 = 182.5.
    for (long index = 0; index < component; ++index) {
        x += widths[static_cast<size_t>(index)] + kComponentGap;
    }
    return {x, bounds().minY(), widths[static_cast<size_t>(component)], bounds().height()};
}

gfx::Rect PickerView::selectionBandRect() const {
    // One band crosses all the wheels, so the first component's row height decides it. At the
    // default sizes it spans 92 to 124 in a view 216 high.
    const double height = rowHeightForComponent(0);
    return {bounds().minX(), bounds().midY() - height / 2, bounds().width(), height};
}

gfx::Point PickerView::pointForRow(long row, long component) const {
    const gfx::Rect wheel = rectForComponent(component);
    const double offset = static_cast<double>(row - selectedRowInComponent(component));
    return {wheel.midX(), bounds().midY() + offset * rowHeightForComponent(component)};
}

std::vector<long> PickerView::visibleRowsInComponent(long component) const {
    std::vector<long> rows;
    const long count = numberOfRowsInComponent(component);
    const long selected = selectedRowInComponent(component);
    if (count == 0) {
        return rows;
    }
    const double height = rowHeightForComponent(component);
    // Counts the rows that reach into the space above or below the middle row, partly visible ones
    // included: (108 - 16) / 32 = 2.875 gives 3, so selected row 10 shows 7 to 13. A row taller
    // than the picker gives 0, which leaves just the selected one.
    const long around = static_cast<long>(std::ceil((bounds().height() / 2 - height / 2) / height));
    for (long row = std::max(0L, selected - around); row <= std::min(count - 1, selected + around); ++row) {
        rows.push_back(row);
    }
    return rows;
}

long PickerView::componentAtPoint(gfx::Point point) const {
    if (!pointInside(point)) {
        return -1;
    }
    const long count = numberOfComponents();
    for (long component = 0; component < count; ++component) {
        const gfx::Rect wheel = rectForComponent(component);
        // The right edge is excluded; a point in the gap between two wheels belongs to neither and
        // yields -1.
        if (point.x >= wheel.minX() && point.x < wheel.maxX()) {
            return component;
        }
    }
    return -1;
}

void PickerView::touchesBegan(const Touch& touch) {
    const gfx::Point point = touch.locationInView(this);
    // A touch that lands on no wheel stores -1, which makes the move and end handlers ignore the
    // rest of it.
    trackedComponent_ = componentAtPoint(point);
    touchStart_ = point;
    dragging_ = false;
    dragOffset_ = 0;
}

void PickerView::touchesMoved(const Touch& touch) {
    if (trackedComponent_ < 0) {
        return;
    }
    const gfx::Point point = touch.locationInView(this);
    // Measured from where the touch began, not from the last move, so a finger going from y 100 to
    // 70 gives 30.
    const double travel = touchStart_.y - point.y;
    // The threshold applies only until the drag starts; afterwards the wheel follows the finger
    // even back to where it began. A travel of exactly 4 is still a tap.
    if (!dragging_ && std::abs(travel) <= kDragThreshold) {
        return;
    }
    dragging_ = true;
    dragOffset_ = travel;
    setNeedsDisplay();
}

void PickerView::touchesEnded(const Touch& touch) {
    if (trackedComponent_ < 0) {
        return;
    }
    settleDrag(touch.locationInView(this));
}

// Drops the drag without selecting, so the wheel is drawn at its selected row again and the
// delegate hears nothing.
void PickerView::touchesCancelled(const Touch&) {
    trackedComponent_ = -1;
    dragging_ = false;
    dragOffset_ = 0;
    setNeedsDisplay();
}

void PickerView::settleDrag(gfx::Point point) {
    // The component and the distance are worked out before the touch state is cleared, since both
    // depend on it. With 32-point rows, a drag of 50 is 1.56 rows and rounds to 2, while a tap 40
    // points below the middle is 1.25 rows and rounds to 1.
    const long component = trackedComponent_;
    const double height = rowHeightForComponent(component);
    const long selected = selectedRowInComponent(component);
    // A drag snaps to the row nearest the middle; a tap turns the tapped row there.
    const double rowsMoved = dragging_ ? dragOffset_ / height : (point.y - bounds().midY()) / height;
    // Cleared before the selection is made, so a delegate called from there finds the wheel at
    // rest.
    trackedComponent_ = -1;
    dragging_ = false;
    dragOffset_ = 0;
    setNeedsDisplay();
    // The component may have lost its rows while the finger was down; then there is nothing to
    // select.
    if (selected < 0) {
        return;
    }
    // Clamping first makes a drag past either end rest on the first or last row instead of being
    // rejected as out of range.
    selectRowByUser(clampedRow(selected + std::lround(rowsMoved), component), component);
}

// The offered size is ignored; the picker asks for its default size.
gfx::Size PickerView::sizeThatFits(gfx::Size) const {
    return {kDefaultWidth, kDefaultHeight};
}

void PickerView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    const gfx::Color tint = tintColor_.value_or(gfx::Color::blackColor());
    const long count = numberOfComponents();
    for (long component = 0; component < count; ++component) {
        const long rows = numberOfRowsInComponent(component);
        const long selected = selectedRowInComponent(component);
        if (rows == 0) {
            continue;
        }
        const gfx::Rect wheel = rectForComponent(component);
        const double height = rowHeightForComponent(component);
        // Only the wheel under the finger is shifted; the others stay at rest.
        const double turned = component == trackedComponent_ ? dragOffset_ : 0;
        // The guard lives until the end of this pass, so the clip covers one wheel and does not
        // build up over the next.
        const auto guard = context.savedState();
        context.clipToRect(wheel);
        for (long row = 0; row < rows; ++row) {
            // Turning is subtracted, so dragging up by one row height brings the row after the
            // selected one to the middle.
            const double centerY = bounds().midY() + static_cast<double>(row - selected) * height - turned;
            // Skips rows wholly above or below the wheel before their titles are asked for, which
            // spares the delegate calls for long lists.
            if (centerY + height / 2 < wheel.minY() || centerY - height / 2 > wheel.maxY()) {
                continue;
            }
            const auto title = titleForRow(row, component);
            if (!title) {
                continue;
            }
            gfx::TextStyle style;
            style.font = gfx::Font::systemFont(21);
            style.color = tint;
            style.alignment = gfx::TextAlignment::Center;
            style.verticalAlignment = gfx::VerticalAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
            // Judged by position, not by selection, so the full-strength row changes while the
            // wheel turns. Halfway between two rows of equal height neither is strictly inside,
            // and both are dimmed.
            const bool inBand = std::abs(centerY - bounds().midY()) < height / 2;
            const auto rowGuard = context.savedState();
            // Multiplies the alpha already in force, so a fade set outside this method is kept.
            context.setAlpha(context.alpha() * (inBand ? 1.0 : kPickerUnselectedAlpha));
            context.drawText(
                *title, {wheel.minX() + 4, centerY - height / 2, std::max(0.0, wheel.width() - 8), height},
                style);
        }
    }
    if (showsSelectionIndicator_) {
        const gfx::Rect band = selectionBandRect();
        context.setFillColor(tint.withAlpha(tint.alpha() * kPickerBandLineAlpha));
        context.fillRect({band.minX(), band.minY(), band.width(), 1});
        // Set one point up from the band's end so that the line lies inside it, like the top one.
        context.fillRect({band.minX(), band.maxY() - 1, band.width(), 1});
    }
}

std::string PickerView::displayedText() const {
    std::string text;
    const long count = numberOfComponents();
    for (long component = 0; component < count; ++component) {
        // A component without rows passes -1, which gives an empty title; its separator is still
        // added, so an empty middle wheel leaves two spaces in a row.
        const std::string title = titleTextForRow(selectedRowInComponent(component), component);
        text += (component == 0 ? "" : " ") + title;
    }
    return text;
}

std::string PickerView::description() const {
    return View::description() + " " + describeText(displayedText());
}

} // namespace ui
