/*
 * Styles the base class's two-line row and, when asked, adds the disclosure image at its right
 * edge. All of it happens in the constructor, to which the factory passes its arguments unchanged.
 */
#include "Classes/controls/KRTwoLabelValueTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/ui/ImageView.h"

// The unnamed flag is accepted and ignored; it keeps the argument list the same as that of the
// three-line row.
KRTwoLabelValueTableCell::KRTwoLabelValueTableCell(fnd::Passkey key, bool disclosureIndicator, bool,
                                                   std::string reuseIdentifier)
    : SXTwoLabelValueTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                               KRRowStyle::labelGrey(), KRRowStyle::valueGrey(), KRRowStyle::labelGrey(),
                               std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The image is made in either case but joins the row only on request, so a view that is not
    // null does not mean a visible mark.
    tableIndicator_ = KRRowStyle::makeRightEdgeIndicator(contentWidth(), 20);
    if (disclosureIndicator) {
        contentView()->addSubview(tableIndicator_);
    }
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

KRTwoLabelValueTableCell::~KRTwoLabelValueTableCell() = default;

std::shared_ptr<KRTwoLabelValueTableCell>
KRTwoLabelValueTableCell::initWithDisclosureIndicator(bool disclosureIndicator, bool selectable,
                                                      std::string reuseIdentifier) {
    return fnd::make<KRTwoLabelValueTableCell>(disclosureIndicator, selectable, std::move(reuseIdentifier));
}

std::string KRTwoLabelValueTableCell::className() const {
    return "KRTwoLabelValueTableCell";
}
