#pragma once

#include <cstddef>
#include <optional>

#include "platform/ui/IndexPath.h"

namespace ui {
class TableView;
}

// The one checkmarked row of the selection lists, which a tap moves and
// Save hands over.
class SelectionListCheckmark {
public:
    // The row of `checked` in a list of `count` rows; none without a
    // checkmark or for one beyond the list.
    static std::optional<std::size_t> chosenRow(const std::optional<ui::IndexPath>& checked,
                                                std::size_t count);
    // Moves the checkmark of `table` from the row of `checked` to `tapped`,
    // which `checked` then names. False when it stood there already.
    static bool moveTo(ui::TableView& table, std::optional<ui::IndexPath>& checked,
                       const ui::IndexPath& tapped);
};
