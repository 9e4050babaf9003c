/*
 * Shows a list of texts and lets one carry a checkmark. lastIndexPath_ is the single record of the
 * choice: appearing sets it from initialSelection_, a tap moves it, drawing a row compares against
 * it, and saving turns it into a row number for the delegate. The list and the initial selection
 * should be set before the screen appears, since their setters do not reload the table.
 */
#include "Classes/controls/SelectionListViewController.h"

#include "Classes/controls/SelectionListCheckmark.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

SelectionListViewController::SelectionListViewController(fnd::Passkey key, ui::TableViewStyle style)
    : AbstractGenericViewController(key, style) {}

SelectionListViewController::~SelectionListViewController() = default;

std::shared_ptr<SelectionListViewController>
SelectionListViewController::initWithStyle(ui::TableViewStyle style) {
    auto editor = fnd::make<SelectionListViewController>(style);
    editor->connectBarButtons();
    return editor;
}

std::string SelectionListViewController::className() const {
    return "SelectionListViewController";
}

void SelectionListViewController::viewWillAppear(bool animated) {
    // The default of -1 fails this test and leaves lastIndexPath_ alone. A valid initial selection
    // is applied at each appearance, so it also replaces a row tapped before the screen was
    // covered.
    if (initialSelection_ >= 0 && initialSelection_ < static_cast<long>(list_.size())) {
        lastIndexPath_ = ui::IndexPath{0, initialSelection_};
    }
    AbstractGenericViewController::viewWillAppear(animated);
}

// A checkmark on no row hands over no choice rather than a row number
// beyond the list.
void SelectionListViewController::save() {
    // The delegate is held weakly; if it is gone, the choice is dropped and the screen still
    // closes.
    if (auto d = delegate()) {
        d->rowChosen(SelectionListCheckmark::chosenRow(lastIndexPath_, list_.size()), list_);
    }
    leave();
}

long SelectionListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(list_.size());
}

std::shared_ptr<ui::TableViewCell>
SelectionListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gets an empty text instead of reading past the end.
    cell->textLabel()->setText(row < list_.size() ? list_[row] : std::string());
    // Set in both cases, because a reused cell may still carry the checkmark of its former row.
    cell->setAccessoryType(lastIndexPath_ == indexPath ? ui::TableViewCellAccessoryType::Checkmark
                                                       : ui::TableViewCellAccessoryType::None);
    return cell;
}

void SelectionListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // Tapping the marked row changes nothing here, but its highlight still has to be removed.
    SelectionListCheckmark::moveTo(tableView, lastIndexPath_, indexPath);
    tableView.deselectRowAtIndexPath(indexPath, true);
}
