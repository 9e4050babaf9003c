/*
 * Turns the base row into a button-like one by restyling its label during construction; selection
 * and marks remain the base class's work.
 */
#include "SXLibrary/TableViewController/SXButtonTableCell.h"

#include "platform/ui/Label.h"

SXButtonTableCell::SXButtonTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                     const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
                                     std::string reuseIdentifier)
    : SXBaseTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {
    // Equal margins of 10 points: a content width of 320 gives a label 300 wide, from 10 to 310.
    styleAsButton({10, 8, contentWidth() - 20, 25});
    // Both side margins flex while the width stays fixed, so the label remains centred when the
    // row is resized.
    label()->setAutoresizingMask(kCentredMask);
    label()->setTag(kLabelTag);
}

std::shared_ptr<SXButtonTableCell> SXButtonTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const gfx::Color& labelColor,
                                                                    const gfx::Color& labelSelectedColor,
                                                                    std::string reuseIdentifier) {
    return fnd::make<SXButtonTableCell>(style, labelColor, labelSelectedColor, std::move(reuseIdentifier));
}

std::string SXButtonTableCell::className() const {
    return "SXButtonTableCell";
}
