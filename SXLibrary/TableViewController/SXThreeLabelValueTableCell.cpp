#include "SXLibrary/TableViewController/SXThreeLabelValueTableCell.h"

#include "platform/ui/Label.h"

SXThreeLabelValueTableCell::SXThreeLabelValueTableCell(
    ui::TableViewCellStyle style, const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
    const gfx::Color& valueColor, const gfx::Color& valueSelectedColor, std::string reuseIdentifier)
    : SXTwoLabelValueTableCell(style, labelColor, labelSelectedColor, valueColor, valueSelectedColor,
                               std::move(reuseIdentifier)) {
    const auto& first = *label();
    const auto& firstValue = *value();
    gfx::Rect labelFrame = first.frame();
    labelFrame.origin.y = 5;
    label()->setFrame(labelFrame);
    const gfx::Rect valueFrame = firstValue.frame();

    thirdLabel_ = labelStyledLike(first, {labelFrame.minX(), 43, labelFrame.width(), labelFrame.height()});
    thirdLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin |
                                     ui::AutoresizingMask::FlexibleRightMargin);
    contentView()->addSubview(thirdLabel_);
    thirdValue_ = labelStyledLike(firstValue, {10, 43, valueFrame.width(), valueFrame.height()});
    thirdValue_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    contentView()->addSubview(thirdValue_);
    setHeight(kRowHeight);
}

SXThreeLabelValueTableCell::~SXThreeLabelValueTableCell() = default;

std::shared_ptr<SXThreeLabelValueTableCell>
SXThreeLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                          const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                          const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return std::make_shared<SXThreeLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                                        valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXThreeLabelValueTableCell::className() const {
    return "SXThreeLabelValueTableCell";
}

void SXThreeLabelValueTableCell::setSelected(bool selected, bool animated) {
    SXTwoLabelValueTableCell::setSelected(selected, animated);
    if (thirdLabel_) {
        colourLabel(*thirdLabel_, selected);
    }
    if (thirdValue_) {
        colourValue(*thirdValue_, selected);
    }
}
