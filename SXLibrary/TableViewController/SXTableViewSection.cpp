#include "SXLibrary/TableViewController/SXTableViewSection.h"

#include "Classes/server/DebugOutput.h"
#include "SXLibrary/TableViewController/SXTableViewRow.h"

std::shared_ptr<SXTableViewSection> SXTableViewSection::init() {
    return std::make_shared<SXTableViewSection>();
}

void SXTableViewSection::addRow(const std::shared_ptr<SXTableViewRow>& row) {
    if (!row) {
        KR_REPORT_ASSERT("");
        return;
    }
    row->setParentViewController(parentViewController_);
    rows_.push_back(row);
}

void SXTableViewSection::removeRowAtIndex(std::size_t index) {
    // Out of range is a caller's mistake; reporting it beats taking the
    // screen down with it.
    if (index >= rows_.size()) {
        KR_REPORT_ASSERT("");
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
    long seen = 0;
    for (const auto& row : rows_) {
        if (row->hidden()) {
            continue;
        }
        if (seen == index) {
            return row;
        }
        ++seen;
    }
    return nullptr;
}

long SXTableViewSection::numberOfVisibleRowsInSection() const {
    long count = 0;
    for (const auto& row : rows_) {
        count += row->hidden() ? 0 : 1;
    }
    return count;
}
