#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/IndexPath.h"

namespace ui {

// Where a table's sections, headers, rows and footers lie in its content,
// worked out once from their heights: sections one below the other, each a
// header, its rows and a footer. Plain values, no data source, no views.
//
// Rectangles span the width the caller gives, from x = 0. What does not exist
// (a section or row out of range) has an empty rectangle and no path.
class TableGeometry {
public:
    // The heights a section is made from. Negative heights count as 0.
    struct Heights {
        double header = 0;
        std::vector<double> rows;
        double footer = 0;
    };

    TableGeometry() = default;
    // The first section starts at `top` (below a table header view).
    TableGeometry(double top, const std::vector<Heights>& sections);

    long numberOfSections() const { return static_cast<long>(sections_.size()); }
    // 0 for a section that does not exist.
    long numberOfRows(long section) const;
    bool contains(const IndexPath& path) const;
    bool containsSection(long section) const;

    // Where the sections end: the top given for a table without sections.
    double bottom() const;

    gfx::Rect rectForRow(const IndexPath& path, double width) const;
    gfx::Rect rectForSection(long section, double width) const;
    gfx::Rect rectForHeader(long section, double width) const;
    gfx::Rect rectForFooter(long section, double width) const;

    // The row under a point of the content: none over a header, a footer,
    // or outside [0, width).
    std::optional<IndexPath> pathAt(gfx::Point point, double width) const;
    // The rows that show between minY and maxY, in order. A row of no height
    // shows when its top lies in the range.
    std::vector<IndexPath> rowsBetween(double minY, double maxY) const;

private:
    // Tops and bottoms in content coordinates.
    struct Section {
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double rowsBottom = 0;
        double footerHeight = 0;
        double bottom = 0;
    };
    const Section& section(long section) const { return sections_[static_cast<size_t>(section)]; }

    double top_ = 0;
    std::vector<Section> sections_;
};

} // namespace ui
