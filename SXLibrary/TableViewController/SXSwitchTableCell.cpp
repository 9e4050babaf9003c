/*
 * Builds a row with a left title and a switch near the right edge. The switch starts off, and
 * nothing here reacts when it changes.
 */
#include "SXLibrary/TableViewController/SXSwitchTableCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

SXSwitchTableCell::SXSwitchTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                     const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
                                     std::string reuseIdentifier)
    : SXBaseTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {
    // The switch is the control here, so touching the rest of the row shows no selection.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    styleLabelAsLeftTitle();

    // Only the position matters to this row, which passes a size of 0: the switch starts 60 before
    // the right edge, at 260 in a row 320 wide.
    onOffSwitch_ = fnd::make<ui::Switch>(gfx::Rect(contentWidth() - 60, 7, 0, 0));
    onOffSwitch_->setOn(false);
    onOffSwitch_->setAutoresizingMask(kCentredMask);
    contentView()->addSubview(onOffSwitch_);
}

SXSwitchTableCell::~SXSwitchTableCell() = default;

std::shared_ptr<SXSwitchTableCell> SXSwitchTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const gfx::Color& labelColor,
                                                                    const gfx::Color& labelSelectedColor,
                                                                    std::string reuseIdentifier) {
    return fnd::make<SXSwitchTableCell>(style, labelColor, labelSelectedColor, std::move(reuseIdentifier));
}

std::string SXSwitchTableCell::className() const {
    return "SXSwitchTableCell";
}
