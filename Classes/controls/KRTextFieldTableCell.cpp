/*
 * Gives the base class's text field row its dark look: label grey for three of the four colours
 * the base takes and value grey for the third, then a black background once the base is built. The
 * factory only passes the identifier on.
 */
#include "Classes/controls/KRTextFieldTableCell.h"

#include "Classes/controls/KRRowStyle.h"

KRTextFieldTableCell::KRTextFieldTableCell(fnd::Passkey key, std::string reuseIdentifier)
    : SXTextFieldTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                           KRRowStyle::labelGrey(), KRRowStyle::valueGrey(), KRRowStyle::labelGrey(),
                           std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
}

KRTextFieldTableCell::~KRTextFieldTableCell() = default;

std::shared_ptr<KRTextFieldTableCell>
KRTextFieldTableCell::initWithReuseIdentifier(std::string reuseIdentifier) {
    return fnd::make<KRTextFieldTableCell>(std::move(reuseIdentifier));
}

std::string KRTextFieldTableCell::className() const {
    return "KRTextFieldTableCell";
}
