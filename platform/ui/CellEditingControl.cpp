#include "platform/ui/CellEditingControl.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

CellEditingControl::CellEditingControl(fnd::Passkey key, Kind kind)
    : Control(key, gfx::Rect(0, 0, 22, 22)), kind_(kind) {}

std::string CellEditingControl::className() const {
    return "CellEditingControl";
}

void CellEditingControl::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    auto guard = context.savedState();
    if (kind_ == Kind::Reorder) {
        context.setFillColor(gfx::Color::withWhite(0.7));
        for (int line = -1; line <= 1; ++line) {
            context.fillRect({rect.minX() + 2, rect.midY() + line * 5 - 0.5, rect.width() - 4, 1});
        }
        return;
    }
    context.setFillColor(kind_ == Kind::Delete ? gfx::Color::withRGB255(255, 59, 48)
                                               : gfx::Color::withRGB255(76, 217, 100));
    context.fillEllipse(rect.insetBy(1, 1));
    context.setFillColor(gfx::Color::whiteColor());
    context.fillRect({rect.midX() - 6, rect.midY() - 1, 12, 2});
    if (kind_ == Kind::Insert) {
        context.fillRect({rect.midX() - 1, rect.midY() - 6, 2, 12});
    }
}

void CellEditingControl::endTracking(gfx::Point point, bool inside) {
    Control::endTracking(point, inside);
    if (kind_ != Kind::Reorder) {
        return;
    }
    // The cell makes its grip as a subview of its own.
    const auto cell = std::dynamic_pointer_cast<TableViewCell>(superview());
    const auto table = cell ? cell->tableView() : nullptr;
    if (!table) {
        return;
    }
    const auto from = table->indexPathForCell(*cell);
    const auto to = table->indexPathForRowAtPoint(convertPointToView(point, table.get()));
    if (from && to && *from != *to) {
        table->moveRowByUser(*from, *to);
    }
}

std::string CellEditingControl::description() const {
    const char* names[] = {" delete", " insert", " reorder"};
    return View::description() + names[static_cast<int>(kind_)];
}

} // namespace ui
