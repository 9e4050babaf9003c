#pragma once

#include <memory>

namespace ui {
class TableView;
class TableViewCell;
} // namespace ui

// The look the three forecast table settings screens share.
class ForecastTableSettingsStyle {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    static void styleTable(ui::TableView& table);
    // Clear background, white texts and a disclosure indicator.
    static void styleRow(ui::TableViewCell& cell);
};
