/*
 * Checks and moves a checkmark whose position belongs to the calling list, keeping the visible
 * cells and that position in step.
 */
#include "Classes/controls/SelectionListCheckmark.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

std::optional<std::size_t> SelectionListCheckmark::chosenRow(const std::optional<ui::IndexPath>& checked,
                                                             std::size_t count) {
    // With a count of 3, rows 0 to 2 pass; 3 and -1 give none. Testing for negatives first keeps
    // the cast from producing a huge index.
    if (checked && checked->row >= 0 && checked->row < static_cast<long>(count)) {
        return static_cast<std::size_t>(checked->row);
    }
    return std::nullopt;
}

bool SelectionListCheckmark::moveTo(ui::TableView& table, std::optional<ui::IndexPath>& checked,
                                    const ui::IndexPath& tapped) {
    if (checked == tapped) {
        return false;
    }
    // A row off screen has no cell to change; the list must draw its mark from `checked` when the
    // row returns.
    if (auto previous = checked ? table.cellForRowAtIndexPath(*checked) : nullptr) {
        previous->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    if (auto chosen = table.cellForRowAtIndexPath(tapped)) {
        chosen->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    }
    checked = tapped;
    return true;
}
