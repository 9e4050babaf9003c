/*
 * Translates old section and row indexes into new ones for a set of changes applied together, and
 * checks that set against the counts before and after. normalize() must run first: the lookups are
 * binary searches and the insertion loops need ascending order. Both newPath() and countsAgree()
 * build on newSection(), so rows follow their section when it shifts.
 */
#include "platform/ui/TableUpdateBatch.h"

#include <algorithm>

namespace ui {

namespace {

template <class T> void sortAndDropRepeats(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    // std::unique drops only neighbouring repeats, which is why the sort comes first.
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

template <class T> bool sortedContains(const std::vector<T>& sorted, const T& value) {
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

} // namespace

void TableUpdateBatch::normalize() {
    sortAndDropRepeats(deleteRows);
    sortAndDropRepeats(insertRows);
    sortAndDropRepeats(reloadRows);
    sortAndDropRepeats(deleteSections);
    sortAndDropRepeats(insertSections);
    sortAndDropRepeats(reloadSections);
}

// Takes off the deleted sections before the old one, then makes room for the inserted ones. With
// section 1 deleted and section 0 inserted, old section 2 becomes 1 and then 2.
std::optional<long> TableUpdateBatch::newSection(long oldSection) const {
    if (sortedContains(deleteSections, oldSection)) {
        return std::nullopt;
    }
    long section = oldSection - static_cast<long>(std::lower_bound(deleteSections.begin(),
                                                                   deleteSections.end(), oldSection) -
                                                  deleteSections.begin());
    // Ascending, so that each insertion sees the sections inserted before it.
    for (long inserted : insertSections) {
        if (inserted <= section) {
            ++section;
        }
    }
    return section;
}

std::optional<IndexPath> TableUpdateBatch::newPath(const IndexPath& oldPath) const {
    if (sortedContains(reloadSections, oldPath.section) || sortedContains(deleteRows, oldPath) ||
        sortedContains(reloadRows, oldPath)) {
        return std::nullopt;
    }
    const auto section = newSection(oldPath.section);
    if (!section) {
        return std::nullopt;
    }
    // Deletions are matched by the old section and insertions by the new one. With rows 1 deleted
    // and 0 and 2 inserted in a section that stays, old row 3 drops to 2, then rises to 3 and to
    // 4.
    long row =
        oldPath.row -
        static_cast<long>(std::count_if(deleteRows.begin(), deleteRows.end(), [&](const IndexPath& deleted) {
            return deleted.section == oldPath.section && deleted.row < oldPath.row;
        }));
    for (const IndexPath& inserted : insertRows) {
        if (inserted.section == *section && inserted.row <= row) {
            ++row;
        }
    }
    return IndexPath{*section, row};
}

// Compares only the sections carried over; inserted and reloaded ones may have any count. With old
// counts 3 and 2, section 0 deleted and row 0 inserted in new section 0, the new counts must be a
// single 3.
bool TableUpdateBatch::countsAgree(const std::vector<long>& oldRowCounts,
                                   const std::vector<long>& newRowCounts) const {
    const long expectedSections = static_cast<long>(oldRowCounts.size()) -
                                  static_cast<long>(deleteSections.size()) +
                                  static_cast<long>(insertSections.size());
    if (static_cast<long>(newRowCounts.size()) != expectedSections) {
        return false;
    }
    for (long old = 0; old < static_cast<long>(oldRowCounts.size()); ++old) {
        const auto now = newSection(old);
        if (!now || sortedContains(reloadSections, old)) {
            continue;
        }
        const long deleted = std::count_if(deleteRows.begin(), deleteRows.end(),
                                           [&](const IndexPath& path) { return path.section == old; });
        const long inserted = std::count_if(insertRows.begin(), insertRows.end(),
                                            [&](const IndexPath& path) { return path.section == *now; });
        // The total can match while an index still falls outside: with two sections, deleting
        // section 9 and inserting section 0 sends old section 1 to 2.
        if (*now >= static_cast<long>(newRowCounts.size()) ||
            newRowCounts[static_cast<size_t>(*now)] !=
                oldRowCounts[static_cast<size_t>(old)] - deleted + inserted) {
            return false;
        }
    }
    return true;
}

// The target index counts rows after the moved one is taken out, so the gap is closed first and
// opened second. Moving row 1 to 3 within a section sends row 2 to 1, row 3 to 2, and row 4 to 3
// and back to 4. Different rows never end on the same path.
IndexPath TableUpdateBatch::pathAfterMove(const IndexPath& path, const IndexPath& from, const IndexPath& to) {
    if (path == from) {
        return to;
    }
    IndexPath moved = path;
    if (moved.section == from.section && moved.row > from.row) {
        --moved.row;
    }
    if (moved.section == to.section && moved.row >= to.row) {
        ++moved.row;
    }
    return moved;
}

} // namespace ui
