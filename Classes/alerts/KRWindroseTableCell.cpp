/*
 * Builds the whole row in the constructor: the base cell gets its style and colours, then the
 * disclosure mark, the caption and a small rose are placed by hand, the mark and the rose measured
 * from the right edge. The rose starts with every sector off, and its sectors are reached through
 * windRoseView().
 */
#include "Classes/alerts/KRWindroseTableCell.h"

#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/KRRowStyle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRWindroseTableCell::KRWindroseTableCell(fnd::Passkey key, std::string reuseIdentifier)
    : SXBaseTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(), KRRowStyle::labelGrey(),
                      std::move(reuseIdentifier)) {
    setBackgroundColor(KRRowStyle::rowBlack());
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    setHeight(kRowHeight);
    const double width = contentWidth();
    const auto pinnedRightTop =
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleBottomMargin;

    tableIndicator_ = KRRowStyle::makeRightEdgeIndicator(width, 37);
    tableIndicator_->setAutoresizingMask(pinnedRightTop);
    contentView()->addSubview(tableIndicator_);

    label()->setFrame({10, 7, 130, kRowHeight - 14});
    label()->setFont(gfx::Font::boldSystemFont(13));
    label()->setTextAlignment(gfx::TextAlignment::Left);
    label()->setBackgroundColor(gfx::Color::clearColor());
    // A wide table stretches the row: the caption moves with the other rows'
    // captions, near the left edge, not with the rose at the right.
    label()->setAutoresizingMask(kCentredMask);

    // The 58-point square starts 120 from the right edge, so it ends 62 short of it; the flexible
    // left margin keeps that distance when the row widens. Passing false gives the small rose,
    // which takes no touches of its own.
    windRoseView_ = KRWindroseView::initWithFrame({width - 120, 7, kRoseSide, kRoseSide}, false);
    windRoseView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    contentView()->addSubview(windRoseView_);
}

KRWindroseTableCell::~KRWindroseTableCell() = default;

std::shared_ptr<KRWindroseTableCell>
KRWindroseTableCell::initWithReuseIdentifier(std::string reuseIdentifier) {
    return fnd::make<KRWindroseTableCell>(std::move(reuseIdentifier));
}

std::string KRWindroseTableCell::className() const {
    return "KRWindroseTableCell";
}
