#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "SXLibrary/TableViewController/SXBaseTableCell.h"

class SXContainerTableCell;
class SXMultiSelectionListViewController;

// What the delegate of a container row does once the row's option list has
// closed: `delegate` is the row's delegate, alive for the call.
using SXSubCellSelectionChanged =
    std::function<void(const std::shared_ptr<void>& delegate, SXContainerTableCell& row)>;

// A row that owns an option list. When the list closes, the row refreshes
// itself from the list and its delegate performs the selection-changed
// operation with the row; the delegate reads the choice from the list.
class SXContainerTableCell : public SXBaseTableCell {
public:
    SXContainerTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                         const gfx::Color& labelSelectedColor, std::string reuseIdentifier);
    ~SXContainerTableCell() override;

    static std::shared_ptr<SXContainerTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                               const gfx::Color& labelColor,
                                                               const gfx::Color& labelSelectedColor,
                                                               std::string reuseIdentifier = {});

    std::string className() const override;

    // Takes the row's shown value from the list; nothing to take here.
    virtual void retrieveValueFromSelectedSubCells();

    // Owned.
    const std::shared_ptr<SXMultiSelectionListViewController>& subCellListViewController() const {
        return subCellListViewController_;
    }
    void setSubCellListViewController(std::shared_ptr<SXMultiSelectionListViewController> list);

    const SXSubCellSelectionChanged& subCellSelectionChanged() const { return subCellSelectionChanged_; }
    void setSubCellSelectionChanged(SXSubCellSelectionChanged selector) {
        subCellSelectionChanged_ = std::move(selector);
    }
    // Not owned.
    std::shared_ptr<void> subCellSelectionChangedDelegate() const {
        return subCellSelectionChangedDelegate_.lock();
    }
    void setSubCellSelectionChangedDelegate(std::weak_ptr<void> delegate) {
        subCellSelectionChangedDelegate_ = std::move(delegate);
    }

    // Both at once: row->setSubCellSelectionChanged(screen, &SettingsScreen::unitsChanged),
    // where unitsChanged takes the row (or a row subclass) by reference.
    template <class Delegate, class Row>
    void setSubCellSelectionChanged(const std::shared_ptr<Delegate>& delegate,
                                    void (Delegate::*member)(Row&)) {
        static_assert(std::is_base_of_v<SXContainerTableCell, Row>, "the operation takes the container row");
        std::weak_ptr<Delegate> bound = delegate;
        subCellSelectionChangedDelegate_ = delegate;
        subCellSelectionChanged_ = [bound, member](const std::shared_ptr<void>& current,
                                                   SXContainerTableCell& row) {
            const auto target = bound.lock();
            auto* typedRow = dynamic_cast<Row*>(&row);
            // The selector was made for one object; another delegate set
            // since then is not of a known class.
            if (!target || static_cast<const void*>(target.get()) != current.get() || !typedRow) {
                reportMismatchedSelector();
                return;
            }
            (target.get()->*member)(*typedRow);
        };
    }

    // The commit of the option list: the delegate performs the selector with
    // this row, when the row has both.
    void performSubCellSelectionChanged();

private:
    static void reportMismatchedSelector();

    std::shared_ptr<SXMultiSelectionListViewController> subCellListViewController_;
    SXSubCellSelectionChanged subCellSelectionChanged_;
    std::weak_ptr<void> subCellSelectionChangedDelegate_;
};
