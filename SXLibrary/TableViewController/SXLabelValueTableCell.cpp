/*
 * Shows a title on the left and a right-aligned value that usually reflects the marks in the row's
 * option list. The constructor builds the value label over nearly the full width of the row, and
 * each layout pass then trims or widens it against the title's text. When the option list closes,
 * its marked options are joined into the value text, which in turn asks for a new layout.
 * Subclasses can add further lines, which go through the same layout rule and take the same
 * colours.
 */
#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"

#include <algorithm>

#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/ui/Label.h"

SXLabelValueTableCell::SXLabelValueTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                             const gfx::Color& labelColor,
                                             const gfx::Color& labelSelectedColor,
                                             const gfx::Color& valueColor,
                                             const gfx::Color& valueSelectedColor,
                                             std::string reuseIdentifier)
    : SXContainerTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)),
      valueColor_(valueColor), valueSelectedColor_(valueSelectedColor) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    styleLabelAsLeftTitle();

    // The value ends 45 short of the row's right edge, which leaves room for the disclosure arrow:
    // in a row 320 wide it runs from 10 to 275. It overlaps the title's area at first, and
    // layoutSubviews sorts that out once the texts are known.
    value_ = fnd::make<ui::Label>(gfx::Rect(10, 7, contentWidth() - 55, 25));
    value_->setTag(kValueTag);
    value_->setTextAlignment(gfx::TextAlignment::Right);
    value_->setFont(gfx::Font::systemFont(13));
    value_->setTextColor(valueColor_);
    value_->setBackgroundColor(gfx::Color::clearColor());
    // With only the left margin flexible, the value keeps its width and its distance from the
    // right edge when the row changes width.
    value_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    value_->setTruncatesByDesign(true);
    contentView()->addSubview(value_);
}

SXLabelValueTableCell::~SXLabelValueTableCell() = default;

std::shared_ptr<SXLabelValueTableCell>
SXLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                     const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                     const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return fnd::make<SXLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                            valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXLabelValueTableCell::className() const {
    return "SXLabelValueTableCell";
}

void SXLabelValueTableCell::setSelected(bool selected, bool animated) {
    SXContainerTableCell::setSelected(selected, animated);
    colourValue(value_, selected);
}

// Marked options "A" and "B" give "A, B", since the separator goes before each option but the
// first. An option without a label adds an empty text but still takes its separator.
void SXLabelValueTableCell::retrieveValueFromSelectedSubCells() {
    std::string text;
    if (const auto& list = subCellListViewController()) {
        bool first = true;
        for (const auto& option : list->copyMarkedSubCellsArray()) {
            text += first ? "" : ", ";
            text += option->label() ? option->label()->text() : std::string();
            first = false;
        }
    }
    // Without a list or a mark the text is empty, which clears what the row showed before. The
    // layout depends on the width of the text, so it has to run again.
    if (value_) {
        value_->setText(std::move(text));
        setNeedsLayout();
    }
}

// The row must still have its own label and value, as both are dereferenced here without a check.
std::pair<std::shared_ptr<ui::Label>, std::shared_ptr<ui::Label>> SXLabelValueTableCell::addLine(double y) {
    const auto& firstLabel = *label();
    const auto& firstValue = *value();
    gfx::Rect labelFrame = firstLabel.frame();
    labelFrame.origin.y = kFirstLineTopWithFurtherLines;
    label()->setFrame(labelFrame);
    const gfx::Rect valueFrame = firstValue.frame();

    auto lineLabel =
        labelStyledLike(firstLabel, {labelFrame.minX(), y, labelFrame.width(), labelFrame.height()});
    contentView()->addSubview(lineLabel);
    // Starting at 10 with the first value's width, the new value ends at the same right edge as
    // long as the first one still has the frame the constructor gave it.
    auto lineValue = labelStyledLike(firstValue, {10, y, valueFrame.width(), valueFrame.height()});
    lineValue->setTruncatesByDesign(true);
    contentView()->addSubview(lineValue);
    // Held weakly, so a line whose label or value has been dropped is passed over in
    // layoutSubviews.
    lines_.push_back({lineLabel, lineValue});
    return {std::move(lineLabel), std::move(lineValue)};
}

void SXLabelValueTableCell::layoutSubviews() {
    // The base places its views first, as the frames read below must be final.
    SXContainerTableCell::layoutSubviews();
    if (label() && value_) {
        keepValueClearOfLabel(*label(), *value_);
    }
    for (const Line& line : lines_) {
        const auto lineLabel = line.label.lock();
        const auto lineValue = line.value.lock();
        if (lineLabel && lineValue) {
            keepValueClearOfLabel(*lineLabel, *lineValue);
        }
    }
}

// The value keeps its right edge (it is pinned there) and starts no
// further left than just after the label's text; a text wider than the
// value takes the room the row has before it up to there (a row turned
// wider than it was made).
void SXLabelValueTableCell::keepValueClearOfLabel(const ui::Label& label, ui::Label& value) {
    constexpr double kGap = 8;
    // Frames in different superviews use different coordinates and cannot be compared, and an
    // empty label leaves nothing to keep clear of.
    if (label.superview() != value.superview() || label.text().empty()) {
        return;
    }
    const gfx::Rect text = label.textRect();
    // The text rectangle is relative to the label, so the label's own left edge is added. A label
    // at 10 with text up to 100 gives 10 + 100 + 8 = 118.
    const double clear = label.frame().minX() + (text.isNull() ? 0 : text.maxX()) + kGap;
    const gfx::Rect frame = value.frame();
    const double valueText = value.sizeThatFits({}).width;
    if (valueText > frame.width() && frame.minX() > clear) {
        // With clear at 118 and a value frame from 278 to 435, a text 200 wide does not fit in
        // 157, so the frame grows leftwards to max(118, 235) = 235.
        const double left = std::max(clear, frame.maxX() - valueText);
        value.setFrame({left, frame.minY(), frame.maxX() - left, frame.height()});
        return;
    }
    // A value that fits beside the label, or one already clear of it, stays.
    if (frame.maxX() - std::min(valueText, frame.width()) >= clear || frame.minX() >= clear) {
        return;
    }
    // A value from 10 to 275 with a text 200 wide would begin at 75, inside a label clear at 118,
    // so it becomes 118 to 275. If the label reaches past the right edge, the width stops at 0
    // instead of turning negative.
    value.setFrame({clear, frame.minY(), std::max(0.0, frame.maxX() - clear), frame.height()});
}

std::shared_ptr<ui::Label> SXLabelValueTableCell::labelStyledLike(const ui::Label& model,
                                                                  const gfx::Rect& frame) {
    auto line = fnd::make<ui::Label>(frame);
    line->setTextColor(model.textColor());
    line->setFont(model.font());
    line->setTextAlignment(model.textAlignment());
    line->setBackgroundColor(model.backgroundColor());
    line->setAutoresizingMask(model.autoresizingMask());
    return line;
}

void SXLabelValueTableCell::colourLine(const std::shared_ptr<ui::Label>& lineLabel,
                                       const std::shared_ptr<ui::Label>& lineValue, bool selected) const {
    if (lineLabel) {
        lineLabel->setTextColor(labelColorFor(selected));
    }
    colourValue(lineValue, selected);
}

// The colours are read only here, so one changed through its setter shows the next time the row is
// coloured.
void SXLabelValueTableCell::colourValue(const std::shared_ptr<ui::Label>& lineValue, bool selected) const {
    if (lineValue) {
        lineValue->setTextColor(showsSelectedColours(selected) ? valueSelectedColor_ : valueColor_);
    }
}
