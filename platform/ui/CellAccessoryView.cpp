#include "platform/ui/CellAccessoryView.h"

#include "platform/graphics/DrawingContext.h"

namespace ui {

CellAccessoryView::CellAccessoryView(fnd::Passkey key, TableViewCellAccessoryType type)
    : View(key), type_(type) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setFrame({{0, 0}, sizeThatFits({})});
}

std::string CellAccessoryView::className() const {
    return "CellAccessoryView";
}

void CellAccessoryView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

gfx::Size CellAccessoryView::sizeThatFits(gfx::Size) const {
    return type_ == TableViewCellAccessoryType::Checkmark ? gfx::Size(14, 11) : gfx::Size(8, 13);
}

void CellAccessoryView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    auto guard = context.savedState();
    context.setLineWidth(2);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    context.beginPath();
    if (type_ == TableViewCellAccessoryType::Checkmark) {
        context.setStrokeColor(highlighted_ ? gfx::Color::whiteColor() : gfx::Color::withRGB255(0, 122, 255));
        context.moveTo({rect.minX() + 1, rect.midY()});
        context.lineTo({rect.minX() + rect.width() * 0.38, rect.maxY() - 1});
        context.lineTo({rect.maxX() - 1, rect.minY() + 1});
    } else {
        context.setStrokeColor(highlighted_ ? gfx::Color::whiteColor() : gfx::Color::withWhite(0.78));
        context.moveTo({rect.minX() + 1, rect.minY() + 1});
        context.lineTo({rect.maxX() - 1, rect.midY()});
        context.lineTo({rect.minX() + 1, rect.maxY() - 1});
    }
    context.strokePath();
}

std::string CellAccessoryView::description() const {
    return View::description() +
           (type_ == TableViewCellAccessoryType::Checkmark ? " checkmark" : " disclosure");
}

} // namespace ui
