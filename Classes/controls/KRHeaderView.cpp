/*
 * Paints the shared bar look over its whole area while its gradient flag is on, and nothing of its
 * own while it is off.
 */
#include "Classes/controls/KRHeaderView.h"

#include "Classes/controls/KRBarDrawing.h"

KRHeaderView::KRHeaderView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {}

std::shared_ptr<KRHeaderView> KRHeaderView::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<KRHeaderView>(frame);
}

std::string KRHeaderView::className() const {
    return "KRHeaderView";
}

void KRHeaderView::setGradient(bool gradient) {
    gradient_ = gradient;
    // drawRect reads the flag only when it paints, so a change needs a redraw to show.
    setNeedsDisplay();
}

void KRHeaderView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    if (!gradient_) {
        return;
    }
    // Uses the full bounds and not the passed rectangle, so the gradient always spans the view.
    // The line comes second, or the gradient would cover it.
    KRBarDrawing::drawGradient(context, bounds());
    KRBarDrawing::drawBottomLine(context, bounds());
}
