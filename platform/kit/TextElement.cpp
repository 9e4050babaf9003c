/*
 * Shows a block of wrapped text as a form row and works out how high that row must be.
 * heightForWidth measures the same text and font that makeCell gives the label, so a change to one
 * must be made in the other.
 */
#include "platform/kit/TextElement.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.h"
#include "platform/kit/FormCell.h"
#include "platform/ui/Label.h"

namespace kit {

TextElement::TextElement(fnd::Passkey key, std::string text) : FormElement(key), text_(std::move(text)) {}

std::string TextElement::className() const {
    return "TextElement";
}

double TextElement::heightForWidth(double width) const {
    gfx::TextStyle style;
    style.font = font_;
    style.numberOfLines = 0;
    // Takes off the cell's margin on both sides; the floor of 1 keeps the width positive in a row
    // narrower than its margins.
    const double textWidth = std::max(1.0, width - 2 * ui::TableViewCell::kMargin);
    const gfx::Size size = gfx::TextLayout::measure(text_, style, {textWidth, 0});
    // A text 40.2 points high gives 41 + 22 = 63, unless height() is larger.
    return std::max(height(), std::ceil(size.height) + 2 * kVerticalPadding);
}

std::shared_ptr<FormCell> TextElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    const auto label = cell->textLabel();
    label->setText(text_);
    label->setFont(font_);
    label->setTextColor(color_);
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

} // namespace kit
