#pragma once

#include "platform/ui/TableViewTypes.h"
#include "platform/ui/View.h"

namespace ui {

// The drawn accessory of a table cell: a disclosure chevron or a checkmark.
// (The detail disclosure button is a Button.)
class CellAccessoryView : public View {
public:
    explicit CellAccessoryView(fnd::Passkey, TableViewCellAccessoryType type);

    std::string className() const override;
    TableViewCellAccessoryType type() const { return type_; }
    void setHighlighted(bool highlighted);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    TableViewCellAccessoryType type_;
    bool highlighted_ = false;
};

} // namespace ui
