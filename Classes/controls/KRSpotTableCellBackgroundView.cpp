/*
 * Sets the tiled pattern once, in the constructor, so that each instance has it however it is
 * made; the factory adds nothing but the shared ownership.
 */
#include "Classes/controls/KRSpotTableCellBackgroundView.h"

#include "Classes/controls/KRRowStyle.h"

KRSpotTableCellBackgroundView::KRSpotTableCellBackgroundView(fnd::Passkey key, const gfx::Rect& frame)
    : ui::View(key, frame) {
    setBackgroundColor(KRRowStyle::backgroundTile());
}

std::shared_ptr<KRSpotTableCellBackgroundView>
KRSpotTableCellBackgroundView::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<KRSpotTableCellBackgroundView>(frame);
}

std::string KRSpotTableCellBackgroundView::className() const {
    return "KRSpotTableCellBackgroundView";
}
