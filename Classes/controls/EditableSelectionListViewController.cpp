/*
 * Offers a list of strings to choose from, with one extra row that pushes a text editor for adding
 * another. The row methods draw from list_ and lastIndexPath_, a tap passes through
 * SelectionListCheckmark, and save() reports the outcome to the delegate. A value from the editor
 * arrives in valuesDidChange, which sorts it in, reloads the table and shortly afterwards selects
 * its row by the same path as a tap. One editor, made in the constructor, serves every visit.
 */
#include "Classes/controls/EditableSelectionListViewController.h"

#include <algorithm>

#include "Classes/controls/SelectionListCheckmark.h"
#include "Classes/controls/TextFieldEditingViewController.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

EditableSelectionListViewController::EditableSelectionListViewController(fnd::Passkey key,
                                                                         ui::TableViewStyle style)
    : AbstractGenericViewController(key, style),
      newValueController_(TextFieldEditingViewController::initWithStyle(ui::TableViewStyle::Grouped)),
      addItemText_(fnd::LocalizedStrings::localizedString("Other\u2026")) {
    // Keys, names and values are parallel lists, here with one field each. The key must be the one
    // valuesDidChange looks up, or the new value would be ignored.
    newValueController_->setFieldKeys({kNewValueKey});
    newValueController_->setFieldNames({fnd::LocalizedStrings::localizedString("New Item")});
    newValueController_->setFieldValues({""});
}

EditableSelectionListViewController::~EditableSelectionListViewController() = default;

std::shared_ptr<EditableSelectionListViewController>
EditableSelectionListViewController::initWithStyle(ui::TableViewStyle style) {
    auto editor = fnd::make<EditableSelectionListViewController>(style);
    editor->connectBarButtons();
    // Done here and not in the constructor, because a weak pointer to this object can be had only
    // once make() has given it a shared owner.
    editor->newValueController_->setDelegate(std::weak_ptr<TextFieldEditingViewControllerDelegate>(editor));
    return editor;
}

std::string EditableSelectionListViewController::className() const {
    return "EditableSelectionListViewController";
}

void EditableSelectionListViewController::viewDidLoad() {
    AbstractGenericViewController::viewDidLoad();
    newValueController_->view()->setBackgroundColor(view()->backgroundColor());
}

void EditableSelectionListViewController::openNewValueEditor() {
    // Claims the editor's delegate again before each push, so the value comes back here even if a
    // caller reached the editor through newValueController() and set another one.
    if (auto self = std::dynamic_pointer_cast<EditableSelectionListViewController>(weak_from_this().lock())) {
        newValueController_->setDelegate(std::weak_ptr<TextFieldEditingViewControllerDelegate>(self));
    }
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(newValueController_, true);
    }
}

void EditableSelectionListViewController::selectRow(const ui::IndexPath& indexPath) {
    if (const auto table = tableView()) {
        tableViewDidSelectRowAtIndexPath(*table, indexPath);
    }
}

void EditableSelectionListViewController::valuesDidChange(const std::map<std::string, std::string>& values) {
    // Without the expected key the list, the checkmark and the table all stay as they are.
    const auto found = values.find(kNewValueKey);
    if (found == values.end()) {
        return;
    }
    const std::string value = found->second;
    list_.push_back(value);
    // Plain string order, so capitals sort before small letters: "Zoo" comes before "apple".
    std::stable_sort(list_.begin(), list_.end());
    // The checkmark follows its value to wherever the sort put it.
    lastIndexPath_.reset();
    // With lastIndexPath_ empty, this reload draws the value rows without a checkmark until the
    // delayed selection below.
    if (const auto table = tableView()) {
        table->reloadData();
    }
    // Looks the value up again because the sort moved it: adding "Green" to "Blue", "Red" gives
    // position 1. For a duplicate this is the first of the equal entries.
    const auto position = std::find(list_.begin(), list_.end(), value) - list_.begin();
    const ui::IndexPath path{0, static_cast<long>(position)};
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The weak pointer lets the controller be destroyed during the delay, in which case nothing
    // happens. The path is fixed now, so it names the right row only while list_ keeps its order
    // until then. The selection acts as a tap, so it may also save and leave.
    fnd::MainLoop::main().postAfter(kSelectNewValueDelay, [weakSelf, path] {
        if (auto self = std::static_pointer_cast<EditableSelectionListViewController>(weakSelf.lock())) {
            self->selectRow(path);
        }
    });
}

void EditableSelectionListViewController::save() {
    if (auto d = delegate()) {
        // The whole list goes along with the chosen row, so the delegate also receives the values
        // added here.
        d->rowChosen(SelectionListCheckmark::chosenRow(lastIndexPath_, list_.size()), list_);
    }
    leave();
}

long EditableSelectionListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // One row more than there are values: three values fill rows 0 to 2 and row 3 adds an item. An
    // empty list still shows that last row.
    return static_cast<long>(list_.size()) + 1;
}

std::shared_ptr<ui::TableViewCell>
EditableSelectionListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The add row has its own reuse identifier, so its bold font and disclosure arrow stay apart
    // from the cells used for values.
    if (row >= list_.size()) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kAddItemCellIdentifier);
        if (!cell) {
            cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kAddItemCellIdentifier);
        }
        cell->textLabel()->setFont(gfx::Font::boldSystemFont(19));
        cell->textLabel()->setText(addItemText_);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    cell->textLabel()->setFont(gfx::Font::systemFont(19));
    cell->textLabel()->setText(list_[row]);
    // Set in both cases, because a reused cell may still carry the checkmark of another row. An
    // empty lastIndexPath_ equals no path, so nothing is marked then.
    cell->setAccessoryType(lastIndexPath_ == indexPath ? ui::TableViewCellAccessoryType::Checkmark
                                                       : ui::TableViewCellAccessoryType::None);
    return cell;
}

void EditableSelectionListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    // The add row never becomes the choice: lastIndexPath_ is left alone, so the earlier checkmark
    // remains if the user comes back without a new value.
    if (indexPath.row >= static_cast<long>(list_.size())) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        openNewValueEditor();
        return;
    }
    // The mark has to move first, since save() reports from lastIndexPath_. saveOnTap() is asked
    // only when moveTo() returns true.
    if (SelectionListCheckmark::moveTo(tableView, lastIndexPath_, indexPath) && saveOnTap()) {
        save();
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}
