/*
 * Gives the base class's switch row its dark look: the same label grey for both colours the base
 * takes, then a black background once the base is built. The factory only passes the identifier
 * on.
 */
#include "Classes/controls/KRSwitchTableCell.h"

#include "Classes/controls/KRRowStyle.h"

KRSwitchTableCell::KRSwitchTableCell(fnd::Passkey key, std::string reuseIdentifier)
    : SXSwitchTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                        KRRowStyle::labelGrey(), std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
}

KRSwitchTableCell::~KRSwitchTableCell() = default;

std::shared_ptr<KRSwitchTableCell> KRSwitchTableCell::initWithReuseIdentifier(std::string reuseIdentifier) {
    return fnd::make<KRSwitchTableCell>(std::move(reuseIdentifier));
}

std::string KRSwitchTableCell::className() const {
    return "KRSwitchTableCell";
}
