#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TableViewTypes.h"

namespace ui {

// The round delete or insert control at the left of a cell in editing
// mode, and the grip of a movable row, which the user drags to the row's
// new place.
class CellEditingControl : public Control {
public:
    enum class Kind { Delete, Insert, Reorder };

    explicit CellEditingControl(fnd::Passkey, Kind kind);

    std::string className() const override;
    Kind kind() const { return kind_; }

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

protected:
    // A grip let go over another row moves its own row there.
    void endTracking(gfx::Point point, bool inside) override;

private:
    Kind kind_;
};

} // namespace ui
