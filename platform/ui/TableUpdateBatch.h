#pragma once

#include <optional>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {

// The row and section changes a table applies together, and where they send
// the rows and sections it showed before: deletions and reloads name the old
// indexes, insertions the new ones. Plain values, no data source, no views.
class TableUpdateBatch {
public:
    std::vector<IndexPath> deleteRows = {};
    std::vector<IndexPath> insertRows = {};
    std::vector<IndexPath> reloadRows = {};
    std::vector<long> deleteSections = {};
    std::vector<long> insertSections = {};
    std::vector<long> reloadSections = {};

    // Sorts every list and drops repeats: the mappings below need it.
    void normalize();

    // Where an old section goes; none when it is deleted.
    std::optional<long> newSection(long oldSection) const;
    // Where an old row goes; none when it, or its section, is deleted or
    // reloaded (its cell cannot be kept).
    std::optional<IndexPath> newPath(const IndexPath& oldPath) const;

    // Whether the data source's counts after the change (rows per section)
    // are those before it changed by this batch. When they are not, the
    // table cannot tell which row is which and reloads everything.
    bool countsAgree(const std::vector<long>& oldRowCounts, const std::vector<long>& newRowCounts) const;

    // Where a row goes when the row at `from` moves to `to`.
    static IndexPath pathAfterMove(const IndexPath& path, const IndexPath& from, const IndexPath& to);
};

} // namespace ui
