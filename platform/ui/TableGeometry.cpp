/*
 * Stacks sections downwards from their heights and answers where things lie and what lies at a
 * place. The constructor fills all the positions in one pass, and the queries only read them. Row
 * tops never decrease, because negative heights are raised to 0, and the binary searches in
 * pathAt() and rowsBetween() depend on that order.
 */
#include "platform/ui/TableGeometry.h"

#include <algorithm>

namespace ui {

// Carries y down through each section. With a top of 10, a header of 20, rows of 44, 0 and 44 and
// a footer of 5, the row tops are 30, 74 and 74, the rows end at 118 and the section at 123.
TableGeometry::TableGeometry(double top, const std::vector<Heights>& sections) : top_(top) {
    sections_.reserve(sections.size());
    double y = top;
    for (const Heights& heights : sections) {
        Section section;
        section.top = y;
        section.headerHeight = std::max(heights.header, 0.0);
        y += section.headerHeight;
        section.rowTops.reserve(heights.rows.size());
        section.rowHeights.reserve(heights.rows.size());
        for (double height : heights.rows) {
            section.rowTops.push_back(y);
            section.rowHeights.push_back(std::max(height, 0.0));
            y += section.rowHeights.back();
        }
        section.rowsBottom = y;
        section.footerHeight = std::max(heights.footer, 0.0);
        y += section.footerHeight;
        section.bottom = y;
        sections_.push_back(std::move(section));
    }
}

long TableGeometry::numberOfRows(long section) const {
    return containsSection(section) ? static_cast<long>(this->section(section).rowTops.size()) : 0;
}

bool TableGeometry::containsSection(long section) const {
    return section >= 0 && section < numberOfSections();
}

bool TableGeometry::contains(const IndexPath& path) const {
    return path.row >= 0 && path.row < numberOfRows(path.section);
}

double TableGeometry::bottom() const {
    return sections_.empty() ? top_ : sections_.back().bottom;
}

gfx::Rect TableGeometry::rectForRow(const IndexPath& path, double width) const {
    // The check must come first, since section() and the row vectors are indexed without one.
    if (!contains(path)) {
        return {};
    }
    const Section& s = section(path.section);
    const auto row = static_cast<size_t>(path.row);
    return {0, s.rowTops[row], width, s.rowHeights[row]};
}

gfx::Rect TableGeometry::rectForSection(long section, double width) const {
    if (!containsSection(section)) {
        return {};
    }
    const Section& s = this->section(section);
    return {0, s.top, width, s.bottom - s.top};
}

gfx::Rect TableGeometry::rectForHeader(long section, double width) const {
    if (!containsSection(section)) {
        return {};
    }
    const Section& s = this->section(section);
    return {0, s.top, width, s.headerHeight};
}

gfx::Rect TableGeometry::rectForFooter(long section, double width) const {
    if (!containsSection(section)) {
        return {};
    }
    const Section& s = this->section(section);
    return {0, s.rowsBottom, width, s.footerHeight};
}

std::optional<IndexPath> TableGeometry::pathAt(gfx::Point point, double width) const {
    if (point.x < 0 || point.x >= width) {
        return std::nullopt;
    }
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        // The upper edge belongs to the rows and the lower one does not, so a point on the border
        // of two rows hits the lower row.
        if (point.y < section.top + section.headerHeight || point.y >= section.rowsBottom) {
            continue;
        }
        // Finds the first row that starts below the point; the row before it is the one hit. For
        // tops 30, 74 and 74 and y = 74 that is the last row, so the row of no height is passed
        // over.
        auto after = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
        if (after == section.rowTops.begin()) {
            return std::nullopt;
        }
        const long row = static_cast<long>(after - section.rowTops.begin()) - 1;
        return IndexPath{static_cast<long>(s), row};
    }
    return std::nullopt;
}

// The result is ordered by section and then by row, and the table view runs a binary search on it.
std::vector<IndexPath> TableGeometry::rowsBetween(double minY, double maxY) const {
    std::vector<IndexPath> rows;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (section.rowsBottom < minY || section.top > maxY) {
            continue;
        }
        // Starts at the last row whose top is at or above minY, since that row may reach into the
        // range. With rows of 44 from 0 and a range of 50 to 100, it starts at row 1 and ends
        // after row 2.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), minY);
        size_t row =
            first == section.rowTops.begin() ? 0 : static_cast<size_t>(first - section.rowTops.begin()) - 1;
        for (; row < section.rowTops.size() && section.rowTops[row] < maxY; ++row) {
            const double top = section.rowTops[row];
            const double height = section.rowHeights[row];
            // The first row looked at may end at or above minY, for instance when the range begins
            // in the section's footer; it does not show then.
            const bool shows = height > 0 ? top + height > minY : top >= minY;
            if (shows) {
                rows.push_back({static_cast<long>(s), static_cast<long>(row)});
            }
        }
    }
    return rows;
}

} // namespace ui
