/*
 * Builds an option row whose mark is an image of its own, not the table's accessory. The
 * constructor styles the base's label and adds the checkmark hidden, and setMarked then shows or
 * hides it along with the base's own marking.
 */
#include "Classes/controls/KRLabelTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRLabelTableCell::KRLabelTableCell(fnd::Passkey key)
    : SXContainerTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                           KRRowStyle::labelGrey(), kReuseIdentifier) {
    setBackgroundColor(KRRowStyle::rowBlack());
    label()->setFont(gfx::Font::boldSystemFont(13));
    label()->setTextAlignment(gfx::TextAlignment::Left);
    label()->setBackgroundColor(gfx::Color::clearColor());
    // Placed from the right edge: a content width of 320 gives 295 as the first argument. The mask
    // set next governs how it follows later size changes.
    selectionCheckmark_ = KRRowStyle::makeCheckmark(contentWidth() - 25, 14);
    selectionCheckmark_->setAutoresizingMask(kCentredMask);
    selectionCheckmark_->setHidden(true);
    contentView()->addSubview(selectionCheckmark_);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

KRLabelTableCell::~KRLabelTableCell() = default;

std::shared_ptr<KRLabelTableCell> KRLabelTableCell::init() {
    return fnd::make<KRLabelTableCell>();
}

std::string KRLabelTableCell::className() const {
    return "KRLabelTableCell";
}

void KRLabelTableCell::setMarked(bool marked, bool animated) {
    SXContainerTableCell::setMarked(marked, animated);
    // setSelectionCheckmark can store null, and such a row is still marked in the base.
    if (selectionCheckmark_) {
        selectionCheckmark_->setHidden(!marked);
    }
}
