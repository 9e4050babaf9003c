/*
 * Styles the base class's three-line row and settles its two options at construction: whether the
 * disclosure image is shown and whether a tap highlights the row. Neither option affects the
 * other, and no method here changes them later.
 */
#include "Classes/controls/KRThreeLabelValueTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/ui/ImageView.h"

KRThreeLabelValueTableCell::KRThreeLabelValueTableCell(fnd::Passkey key, bool disclosureIndicator,
                                                       bool selectable, std::string reuseIdentifier)
    : SXThreeLabelValueTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                                 KRRowStyle::labelGrey(), KRRowStyle::valueGrey(), KRRowStyle::labelGrey(),
                                 std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
    setHeight(kStyledRowHeight);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    // Made even when it is not shown, so tableIndicator() is not null after construction; only the
    // branch below puts it in the row. It spans y 30 to 45 in a row 82 high.
    tableIndicator_ = KRRowStyle::makeRightEdgeIndicator(contentWidth(), 30);
    if (disclosureIndicator) {
        contentView()->addSubview(tableIndicator_);
    }
    setSelectionStyle(selectable ? ui::TableViewCellSelectionStyle::Blue
                                 : ui::TableViewCellSelectionStyle::None);
}

KRThreeLabelValueTableCell::~KRThreeLabelValueTableCell() = default;

std::shared_ptr<KRThreeLabelValueTableCell>
KRThreeLabelValueTableCell::initWithDisclosureIndicator(bool disclosureIndicator, bool selectable,
                                                        std::string reuseIdentifier) {
    return fnd::make<KRThreeLabelValueTableCell>(disclosureIndicator, selectable, std::move(reuseIdentifier));
}

std::string KRThreeLabelValueTableCell::className() const {
    return "KRThreeLabelValueTableCell";
}
