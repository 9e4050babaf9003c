#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SXTableViewController;
class SXTableViewRow;

// An ordered list of rows with an optional caption. Raw indexes count
// hidden rows; visible indexes (the table's) skip them.
class SXTableViewSection {
public:
    static std::shared_ptr<SXTableViewSection> init();

    const std::vector<std::shared_ptr<SXTableViewRow>>& rows() const { return rows_; }

    // Appends the row and gives it the section's screen as it is now: a
    // section that joins a screen later does not pass the screen on.
    void addRow(const std::shared_ptr<SXTableViewRow>& row);
    void removeRowAtIndex(std::size_t index);
    std::shared_ptr<SXTableViewRow> rowAtIndex(std::size_t index) const;
    std::shared_ptr<SXTableViewRow> visibleRowAtIndex(long index) const;
    long numberOfVisibleRowsInSection() const;

    // None: a section without header text.
    const std::optional<std::string>& caption() const { return caption_; }
    void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Not owned: the screen owns its sections.
    std::shared_ptr<SXTableViewController> parentViewController() const {
        return parentViewController_.lock();
    }
    void setParentViewController(std::weak_ptr<SXTableViewController> screen) {
        parentViewController_ = std::move(screen);
    }

private:
    std::vector<std::shared_ptr<SXTableViewRow>> rows_;
    std::optional<std::string> caption_;
    bool hidden_ = false;
    std::weak_ptr<SXTableViewController> parentViewController_;
};
