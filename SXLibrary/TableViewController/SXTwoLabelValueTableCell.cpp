#include "SXLibrary/TableViewController/SXTwoLabelValueTableCell.h"

#include "platform/ui/Label.h"

SXTwoLabelValueTableCell::SXTwoLabelValueTableCell(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                                   const gfx::Color& labelSelectedColor,
                                                   const gfx::Color& valueColor,
                                                   const gfx::Color& valueSelectedColor,
                                                   std::string reuseIdentifier)
    : SXLabelValueTableCell(style, labelColor, labelSelectedColor, valueColor, valueSelectedColor,
                            std::move(reuseIdentifier)) {
    const auto& first = *label();
    const auto& firstValue = *value();
    gfx::Rect labelFrame = first.frame();
    labelFrame.origin.y = 5;
    label()->setFrame(labelFrame);
    const gfx::Rect valueFrame = firstValue.frame();

    secondLabel_ = labelStyledLike(first, {labelFrame.minX(), 24, labelFrame.width(), labelFrame.height()});
    secondLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin |
                                      ui::AutoresizingMask::FlexibleRightMargin);
    contentView()->addSubview(secondLabel_);
    secondValue_ = labelStyledLike(firstValue, {10, 24, valueFrame.width(), valueFrame.height()});
    secondValue_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    contentView()->addSubview(secondValue_);
    setHeight(kRowHeight);
}

SXTwoLabelValueTableCell::~SXTwoLabelValueTableCell() = default;

std::shared_ptr<SXTwoLabelValueTableCell>
SXTwoLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                        const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                        const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return std::make_shared<SXTwoLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                                      valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXTwoLabelValueTableCell::className() const {
    return "SXTwoLabelValueTableCell";
}

void SXTwoLabelValueTableCell::setSelected(bool selected, bool animated) {
    SXLabelValueTableCell::setSelected(selected, animated);
    if (secondLabel_) {
        colourLabel(*secondLabel_, selected);
    }
    if (secondValue_) {
        colourValue(*secondValue_, selected);
    }
}
