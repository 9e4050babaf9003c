/*
 * Extends the two-label row with a third label and value pair. The base constructor runs first,
 * then this one adds its own line and sets the row height. On selection the base class acts first
 * and the extra pair is recoloured after it.
 */
#include "SXLibrary/TableViewController/SXThreeLabelValueTableCell.h"

#include <tuple>

#include "platform/ui/Label.h"

SXThreeLabelValueTableCell::SXThreeLabelValueTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                       const gfx::Color& labelColor,
                                                       const gfx::Color& labelSelectedColor,
                                                       const gfx::Color& valueColor,
                                                       const gfx::Color& valueSelectedColor,
                                                       std::string reuseIdentifier)
    : SXTwoLabelValueTableCell(key, style, labelColor, labelSelectedColor, valueColor, valueSelectedColor,
                               std::move(reuseIdentifier)) {
    // The result is unpacked in order, label first and value second; swapping the names in the tie
    // would swap their roles.
    std::tie(thirdLabel_, thirdValue_) = addLine(43);
    // Set after the base constructor has finished, so this height replaces whatever was there
    // before, including the negative default that means the table's standard height.
    setHeight(kRowHeight);
}

SXThreeLabelValueTableCell::~SXThreeLabelValueTableCell() = default;

std::shared_ptr<SXThreeLabelValueTableCell>
SXThreeLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                          const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                          const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return fnd::make<SXThreeLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                                 valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXThreeLabelValueTableCell::className() const {
    return "SXThreeLabelValueTableCell";
}

void SXThreeLabelValueTableCell::setSelected(bool selected, bool animated) {
    SXTwoLabelValueTableCell::setSelected(selected, animated);
    // The base class does not know these two members, so without this call they would miss the
    // colour change.
    colourLine(thirdLabel_, thirdValue_, selected);
}
