#pragma once

#include <compare>
#include <iosfwd>

namespace ui {

// A row of a sectioned list.
struct IndexPath {
    long section = 0;
    long row = 0;

    static constexpr IndexPath forRow(long row, long section) { return {section, row}; }

    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

std::ostream& operator<<(std::ostream& out, const IndexPath& path);

} // namespace ui
