/*
 * Keeps a section's rows in order and answers the table's visible indexes by testing each row's
 * hidden flag on every call. Nothing is cached, so counts and lookups follow a flag change at
 * once.
 */
#include "SXLibrary/TableViewController/SXTableViewSection.h"

#include <algorithm>

#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "platform/foundation/FaultReporter.h"

namespace {

bool isRowShown(const std::shared_ptr<SXTableViewRow>& row) {
    return !row->hidden();
}

} // namespace

std::shared_ptr<SXTableViewSection> SXTableViewSection::init() {
    return std::make_shared<SXTableViewSection>();
}

void SXTableViewSection::addRow(const std::shared_ptr<SXTableViewRow>& row) {
    // A null row must not get in: isRowShown dereferences each entry unchecked.
    if (!row) {
        FND_REPORT_ASSERT("");
        return;
    }
    row->setParentViewController(parentViewController_);
    rows_.push_back(row);
}

void SXTableViewSection::removeRowAtIndex(std::size_t index) {
    // Out of range is a caller's mistake; reporting it beats taking the
    // screen down with it.
    if (index >= rows_.size()) {
        FND_REPORT_ASSERT("");
        return;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::shared_ptr<SXTableViewRow> SXTableViewSection::rowAtIndex(std::size_t index) const {
    return index < rows_.size() ? rows_[index] : nullptr;
}

std::shared_ptr<SXTableViewRow> SXTableViewSection::visibleRowAtIndex(long index) const {
    if (index < 0) {
        return nullptr;
    }
    for (const auto& row : rows_) {
        // The index drops only on shown rows, since && skips the decrement for hidden ones. With
        // A, hidden B and C, index 1 becomes 0 at A, passes B and returns C.
        if (isRowShown(row) && index-- == 0) {
            return row;
        }
    }
    return nullptr;
}

long SXTableViewSection::numberOfVisibleRowsInSection() const {
    return static_cast<long>(std::count_if(rows_.begin(), rows_.end(), isRowShown));
}
