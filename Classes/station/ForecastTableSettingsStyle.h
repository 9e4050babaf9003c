#pragma once

#include <memory>

#include "platform/ui/TableViewTypes.h"

namespace ui {
class TableView;
class TableViewCell;
} // namespace ui

// The look the three forecast table settings screens share.
class ForecastTableSettingsStyle {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    static void styleTable(ui::TableView& table);
    // A row of `style` for `table`, a free one reused where there is one, in
    // this look.
    static std::shared_ptr<ui::TableViewCell> dequeueRow(ui::TableView& table, ui::TableViewCellStyle style);

private:
    // Clear background, white texts and a disclosure indicator.
    static void styleRow(ui::TableViewCell& cell);
};
