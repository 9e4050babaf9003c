/*
 * Builds a label/value cell with a second line and keeps that line's colours in step with the
 * selection. The constructor gets the second pair from the inherited addLine, and setSelected
 * later passes the same pair to colourLine.
 */
#include "SXLibrary/TableViewController/SXTwoLabelValueTableCell.h"

#include <tuple>

#include "platform/ui/Label.h"

SXTwoLabelValueTableCell::SXTwoLabelValueTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                   const gfx::Color& labelColor,
                                                   const gfx::Color& labelSelectedColor,
                                                   const gfx::Color& valueColor,
                                                   const gfx::Color& valueSelectedColor,
                                                   std::string reuseIdentifier)
    : SXLabelValueTableCell(key, style, labelColor, labelSelectedColor, valueColor, valueSelectedColor,
                            std::move(reuseIdentifier)) {
    // addLine returns both views together, label first and value second; std::tie relies on that
    // order.
    std::tie(secondLabel_, secondValue_) = addLine(24);
    // Runs after the base constructor, so 58 replaces any height set there.
    setHeight(kRowHeight);
}

SXTwoLabelValueTableCell::~SXTwoLabelValueTableCell() = default;

std::shared_ptr<SXTwoLabelValueTableCell>
SXTwoLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                        const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                        const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    // fnd::make supplies the Passkey that the constructor asks for first.
    return fnd::make<SXTwoLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                               valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXTwoLabelValueTableCell::className() const {
    return "SXTwoLabelValueTableCell";
}

void SXTwoLabelValueTableCell::setSelected(bool selected, bool animated) {
    // The base call gets no hand on the second pair, so without the line after it that pair would
    // keep its old colours.
    SXLabelValueTableCell::setSelected(selected, animated);
    colourLine(secondLabel_, secondValue_, selected);
}
