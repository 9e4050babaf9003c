#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Receives the choice a selection list saves: the chosen row of the list,
// or none when no row carries the checkmark.
class SelectionListViewControllerDelegate {
public:
    virtual ~SelectionListViewControllerDelegate() = default;

    virtual void rowChosen([[maybe_unused]] std::optional<std::size_t> row,
                           [[maybe_unused]] const std::vector<std::string>& list) {}
};
