#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/TableViewCell.h"

class SXTableViewRow;

// An operation of the screen that shows the table, performed with the row.
// Screens usually name one of their member functions (see
// SXTableViewRow::setDidSelectRow); a plain callable works too.
using SXRowAction = std::function<void(SXTableViewController& screen, SXTableViewRow& row)>;

// A row of a static table and at the same time its cell: the table shows the
// row object itself and never reuses it. A row that is hidden is left out of
// the table at its next reload; until then it stays in place but is neither
// drawn nor touched.
class SXTableViewRow : public ui::TableViewCell {
public:
    SXTableViewRow(fnd::Passkey, ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SXTableViewRow() override;

    static std::shared_ptr<SXTableViewRow> initWithStyle(ui::TableViewCellStyle style,
                                                         std::string reuseIdentifier = {});

    std::string className() const override;

    // The flag is the view's own, so a row hidden before the table reloads
    // already shows nothing and takes no touches.
    bool hidden() const { return isHidden(); }

    // Negative: the table's standard row height.
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }

    const SXRowAction& willSelectRow() const { return willSelectRow_; }
    void setWillSelectRow(SXRowAction action) { willSelectRow_ = std::move(action); }
    template <class Screen, class Row> void setWillSelectRow(void (Screen::*member)(Row&)) {
        willSelectRow_ = action(member);
    }
    const SXRowAction& didSelectRow() const { return didSelectRow_; }
    void setDidSelectRow(SXRowAction action) { didSelectRow_ = std::move(action); }
    // row->setDidSelectRow(&SettingsScreen::didTapUnits), where didTapUnits
    // takes the row (or a row subclass) by reference.
    template <class Screen, class Row> void setDidSelectRow(void (Screen::*member)(Row&)) {
        didSelectRow_ = action(member);
    }

    // Not owned: the screen owns the section that owns the row.
    std::shared_ptr<SXTableViewController> parentViewController() const {
        return parentViewController_.lock();
    }
    void setParentViewController(std::weak_ptr<SXTableViewController> screen) {
        parentViewController_ = std::move(screen);
    }

    // A member function of a screen class as a row action. Performed on a
    // screen of another class, or with a row of another class, it reports an
    // assertion and does nothing.
    template <class Screen, class Row> static SXRowAction action(void (Screen::*member)(Row&)) {
        static_assert(std::is_base_of_v<SXTableViewController, Screen>, "a row action belongs to a screen");
        static_assert(std::is_base_of_v<SXTableViewRow, Row>, "a row action takes a row");
        return [member](SXTableViewController& screen, SXTableViewRow& row) {
            auto* target = dynamic_cast<Screen*>(&screen);
            auto* typedRow = dynamic_cast<Row*>(&row);
            if (!target || !typedRow) {
                reportMismatchedAction();
                return;
            }
            (target->*member)(*typedRow);
        };
    }

private:
    static void reportMismatchedAction();

    double height_ = -1;
    SXRowAction willSelectRow_;
    SXRowAction didSelectRow_;
    std::weak_ptr<SXTableViewController> parentViewController_;
};
