/*
 * Presents a radio element's items as a grouped table and hands the picked row back to the
 * element. The element is the only model: the row count, the texts and the checkmark are read from
 * it on each call and nothing is cached. loadView connects the table to this controller; a tap
 * then selects, refreshes the form's row and closes the list, in that order. The element is held
 * strongly, so it stays alive while the list is open even if the form lets it go.
 */
#include "platform/kit/ChoiceListViewController.h"

#include "platform/kit/FormRoot.h"
#include "platform/kit/FormViewController.h"
#include "platform/kit/RadioElement.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace kit {

ChoiceListViewController::ChoiceListViewController(fnd::Passkey key, std::shared_ptr<RadioElement> element)
    : ui::ViewController(key), element_(std::move(element)) {
    // A null element is allowed: the list then has no title from it and no rows, and a tap does
    // nothing.
    if (element_) {
        setTitle(element_->title());
    }
}

ChoiceListViewController::~ChoiceListViewController() = default;

std::string ChoiceListViewController::className() const {
    return "ChoiceListViewController";
}

void ChoiceListViewController::loadView() {
    // The base call comes first, since the table takes its size from the container view and is
    // added to it.
    ui::ViewController::loadView();
    const auto& container = view();
    tableView_ = fnd::make<ui::TableView>(container->bounds(), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                    ui::AutoresizingMask::FlexibleHeight);
    // The table gets weak references only. This controller owns the table, so strong ones would
    // form a cycle and neither would be freed.
    if (const auto self = std::static_pointer_cast<ChoiceListViewController>(weak_from_this().lock())) {
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    if (const auto form = element_ ? element_->root() : nullptr) {
        const FormAppearance& appearance = form->appearance();
        if (auto background = appearance.tableGroupedBackgroundColor ? appearance.tableGroupedBackgroundColor
                                                                     : appearance.tableBackgroundColor) {
            tableView_->setBackgroundColor(*background);
        }
    }
    container->addSubview(tableView_);
}

long ChoiceListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return element_ ? static_cast<long>(element_->items().size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
ChoiceListViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    // Rows count from 0, so with three items row 3 already gets a blank cell instead of an index
    // past the end.
    if (!element_ || indexPath.row >= static_cast<long>(element_->items().size())) {
        return cell;
    }
    cell->textLabel()->setText(element_->items()[static_cast<size_t>(indexPath.row)]);
    cell->setAccessoryType(indexPath.row == element_->selected() ? ui::TableViewCellAccessoryType::Checkmark
                                                                 : ui::TableViewCellAccessoryType::None);
    return cell;
}

bool ChoiceListViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return false;
}

void ChoiceListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    // The element's handler, run by selectByUser, may drop the last outside reference to this
    // controller. This one keeps it alive until close() has returned.
    const auto protector = weak_from_this().lock();
    if (!element_) {
        return;
    }
    element_->selectByUser(indexPath.row);
    if (const auto form = element_->root()) {
        // The form's row was made with the former choice, so it is refreshed before the list goes
        // away. A form that no controller shows needs no refresh.
        if (const auto controller = form->controller()) {
            controller->reloadCellsForElements({element_});
        }
    }
    close();
}

void ChoiceListViewController::close() {
    const auto navigation = navigationController();
    // Popping is right only when this list is on top with something beneath it, as in a stack of
    // two. As the sole controller of a stack there is nothing to go back to, so it is dismissed
    // instead.
    if (navigation && navigation->viewControllers().size() > 1 &&
        navigation->topViewController().get() == this) {
        navigation->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

} // namespace kit
