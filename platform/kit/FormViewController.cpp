/*
 * Drives a table from a form root: the table asks for counts, cells, heights and titles, and each
 * answer is looked up in the root's shown sections and elements at that moment. Taps go the other
 * way, from the table through the index path to the element. The root is linked back to the
 * controller in applyRoot(), which runs when the view loads and when the root is replaced.
 * Keyboard notifications are observed while the screen is visible and the option is set, and they
 * adjust the table's bottom inset.
 */
#include "platform/kit/FormViewController.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/ChoiceListViewController.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormElement.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/FormStyleProvider.h"
#include "platform/kit/RadioElement.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/TableView.h"

namespace kit {

namespace {

// Maps a table section number to the section shown there, or null when there is no root or the
// number is out of range. The shown list is built anew on each call, so callers hold the returned
// pointer rather than ask twice.
std::shared_ptr<FormSection> shownSection(const std::shared_ptr<FormRoot>& root, long index) {
    if (!root) {
        return nullptr;
    }
    const auto sections = root->visibleSections();
    return index >= 0 && index < static_cast<long>(sections.size()) ? sections[static_cast<size_t>(index)]
                                                                    : nullptr;
}

ui::TableViewStyle tableStyleFor(const std::shared_ptr<FormRoot>& root) {
    return root && root->isGrouped() ? ui::TableViewStyle::Grouped : ui::TableViewStyle::Plain;
}

} // namespace

// No shared pointer to this object exists yet during construction, so the root's link to its
// controller has to wait for applyRoot(). The title needs no such link and is set now, before the
// view loads.
FormViewController::FormViewController(fnd::Passkey key, std::shared_ptr<FormRoot> root)
    : ui::ViewController(key), root_(std::move(root)) {
    if (root_) {
        setTitle(root_->title());
    }
}

FormViewController::~FormViewController() {
    observeKeyboard(false);
}

std::string FormViewController::className() const {
    return "FormViewController";
}

// Null while the object is being constructed or destroyed, where shared_from_this() would throw.
// Callers that can run without an owner test the result.
std::shared_ptr<FormViewController> FormViewController::sharedSelf() {
    return std::static_pointer_cast<FormViewController>(weak_from_this().lock());
}

void FormViewController::setRoot(std::shared_ptr<FormRoot> root) {
    // The old root's link is cleared only if it still names this controller. Another controller
    // may have taken that root over since, and its link must stay.
    if (root_ && root_ != root && root_->controller().get() == this) {
        root_->controller_.reset();
    }
    root_ = std::move(root);
    applyRoot();
}

void FormViewController::setStyleProvider(std::weak_ptr<FormStyleProvider> provider) {
    styleProvider_ = std::move(provider);
    reloadData();
}

void FormViewController::setResizesWhenKeyboardPresented(bool resizes) {
    resizesWhenKeyboardPresented_ = resizes;
    if (!resizes) {
        // Turning the option on while the screen is hidden starts nothing here: viewWillAppear()
        // reads the flag and begins observing then.
        observeKeyboard(false);
    } else if (isVisible()) {
        observeKeyboard(true);
    }
}

void FormViewController::loadView() {
    // The base class goes first because makeTable() puts the table into the view and takes its
    // size from it. applyRoot() then fills the table with the root's colours and rows.
    ui::ViewController::loadView();
    makeTable();
    applyRoot();
}

// Builds a table in the root's style and puts it in place of any earlier one. The table gets weak
// references to the controller, which owns it, so the two do not keep each other alive.
void FormViewController::makeTable() {
    if (tableView_) {
        tableView_->removeFromSuperview();
    }
    const auto& container = view();
    tableView_ = fnd::make<ui::TableView>(container->bounds(), tableStyleFor(root_));
    tableView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                    ui::AutoresizingMask::FlexibleHeight);
    if (const auto self = sharedSelf()) {
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    container->addSubview(tableView_);
}

void FormViewController::applyRoot() {
    if (root_) {
        root_->controller_ = sharedSelf();
        setTitle(root_->title());
    }
    if (!tableView_) {
        return;
    }
    // The style is handed over when a table is constructed, so going from plain to grouped takes a
    // new table. This comes before the colours below, which would otherwise be set on the table
    // being dropped.
    if (tableView_->style() != tableStyleFor(root_)) {
        makeTable();
    }
    if (root_) {
        const FormAppearance& appearance = root_->appearance();
        // A grouped form uses its own background colour if one is set and falls back to the
        // general one. When neither is set, the table's colour is left alone.
        const auto& background = root_->isGrouped() && appearance.tableGroupedBackgroundColor
                                     ? appearance.tableGroupedBackgroundColor
                                     : appearance.tableBackgroundColor;
        if (background) {
            tableView_->setBackgroundColor(*background);
        }
        if (appearance.separatorColor) {
            tableView_->setSeparatorColor(*appearance.separatorColor);
        }
    }
    tableView_->reloadData();
}

void FormViewController::reloadData() {
    if (tableView_) {
        tableView_->reloadData();
    }
}

void FormViewController::reloadCellsForElements(const std::vector<std::shared_ptr<FormElement>>& elements) {
    if (!tableView_ || !root_) {
        return;
    }
    std::vector<ui::IndexPath> paths;
    for (const auto& element : elements) {
        // Null elements, hidden ones and those of another form have no path and are skipped. If
        // none is left, the table is not called.
        if (auto path = element ? root_->indexPathOfElement(*element) : std::nullopt) {
            paths.push_back(*path);
        }
    }
    if (!paths.empty()) {
        tableView_->reloadRowsAtIndexPaths(paths, ui::TableViewRowAnimation::None);
    }
}

std::shared_ptr<FormCell> FormViewController::cellForElement(const FormElement& element) {
    if (!tableView_ || !root_) {
        return nullptr;
    }
    // A hidden element has no path and gives null, as does a row whose cell is not a FormCell.
    const auto path = root_->indexPathOfElement(element);
    return path ? std::dynamic_pointer_cast<FormCell>(tableView_->cellForRowAtIndexPath(*path)) : nullptr;
}

bool FormViewController::performControllerAction(const std::string&, FormElement&) {
    return false;
}

void FormViewController::showChoicesForElement(const std::shared_ptr<RadioElement>& element) {
    if (!element) {
        return;
    }
    auto list = fnd::make<ChoiceListViewController>(element);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(list, true);
    } else {
        presentViewController(fnd::make<ui::NavigationController>(list), true);
    }
}

void FormViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Picks up what changed while the screen was away, such as a choice made in a pushed list or
    // rows hidden from code.
    reloadData();
    if (resizesWhenKeyboardPresented_) {
        observeKeyboard(true);
    }
}

void FormViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    observeKeyboard(false);
}

void FormViewController::observeKeyboard(bool observe) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Repeated calls with the same value do nothing, so the destructor may call this after
    // viewWillDisappear() without removing the observers or the inset twice.
    if (observe == observingKeyboard_) {
        return;
    }
    observingKeyboard_ = observe;
    if (!observe) {
        center.removeObserver(this);
        // With the observers gone, the hide notification will no longer arrive, so the room made
        // for the keyboard is taken back here.
        keyboardChanged(false, nullptr);
        return;
    }
    // The handlers hold the controller weakly. A strong reference kept by the notification center
    // would prevent the destructor, which also unregisters them, from running.
    const std::weak_ptr<FormViewController> weak = sharedSelf();
    center.addObserver(this, ui::kKeyboardDidShowNotification, [weak](const fnd::Notification& note) {
        if (auto self = weak.lock()) {
            self->keyboardChanged(true, note.userInfo);
        }
    });
    center.addObserver(this, ui::kKeyboardWillHideNotification, [weak](const fnd::Notification& note) {
        if (auto self = weak.lock()) {
            self->keyboardChanged(false, note.userInfo);
        }
    });
}

void FormViewController::keyboardChanged(bool shown, const fnd::Value& userInfo) {
    if (!tableView_) {
        return;
    }
    double height = 0;
    if (shown) {
        const fnd::Value* frame = fnd::member(userInfo, ui::kKeyboardFrameEndUserInfoKey);
        height = frame ? fnd::doubleForKey(*frame, "height") : 0;
    }
    gfx::EdgeInsets insets = tableView_->contentInset();
    // Only the difference from the last keyboard height is added, so an inset set by others
    // survives. From a bottom inset of 10, a height of 300 gives 310, a change to 250 gives 260,
    // and hiding gives 10 again. A notification without a frame counts as height 0.
    insets.bottom += height - keyboardInset_;
    keyboardInset_ = height;
    tableView_->setContentInset(insets);
}

// ---- the table's questions ----------------------------------------------------------------------

long FormViewController::numberOfSectionsInTableView(ui::TableView&) {
    return root_ ? static_cast<long>(root_->visibleSections().size()) : 0;
}

long FormViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    const auto shown = shownSection(root_, section);
    return shown ? static_cast<long>(shown->visibleElements().size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
FormViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto element = root_ ? root_->visibleElementAt(indexPath) : nullptr;
    std::shared_ptr<FormCell> cell = element ? element->makeCell(*this) : nullptr;
    // The table gets a blank cell rather than null when the path matches no shown element or the
    // element makes none.
    return cell ? cell : fnd::make<FormCell>();
}

std::optional<std::string> FormViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                long section) {
    const auto shown = shownSection(root_, section);
    // No title is given when a view takes its place, nor when the text is empty. The footer
    // follows the same rule.
    if (!shown || shown->headerView() || shown->title().empty()) {
        return std::nullopt;
    }
    return shown->title();
}

std::optional<std::string> FormViewController::tableViewTitleForFooterInSection(ui::TableView&,
                                                                                long section) {
    const auto shown = shownSection(root_, section);
    if (!shown || shown->footerView() || shown->footer().empty()) {
        return std::nullopt;
    }
    return shown->footer();
}

bool FormViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return false;
}

double FormViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    const auto element = root_ ? root_->visibleElementAt(indexPath) : nullptr;
    // An element computes its height from the table's current width; a path without an element
    // gets the table's standard row height.
    return element ? element->heightForWidth(tableView.bounds().width()) : tableView.rowHeight();
}

double FormViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    const auto shown = shownSection(root_, section);
    if (!shown) {
        return ui::TableView::kAutomaticDimension;
    }
    // The table asks for the height first, once per load: the hook's moment.
    if (const auto provider = styleProvider()) {
        provider->sectionHeaderWillAppearForSection(*shown, section);
    }
    // The view is read after the hook has run, so one that the hook just installed or removed
    // already counts: a new view 44 high gives 44. Without a view the table sizes the header
    // itself.
    return shown->headerView() ? shown->headerView()->frame().height() : ui::TableView::kAutomaticDimension;
}

double FormViewController::tableViewHeightForFooterInSection(ui::TableView&, long section) {
    const auto shown = shownSection(root_, section);
    if (!shown) {
        return ui::TableView::kAutomaticDimension;
    }
    if (const auto provider = styleProvider()) {
        provider->sectionFooterWillAppearForSection(*shown, section);
    }
    return shown->footerView() ? shown->footerView()->frame().height() : ui::TableView::kAutomaticDimension;
}

std::shared_ptr<ui::View> FormViewController::tableViewViewForHeaderInSection(ui::TableView&, long section) {
    const auto shown = shownSection(root_, section);
    return shown ? shown->headerView() : nullptr;
}

std::shared_ptr<ui::View> FormViewController::tableViewViewForFooterInSection(ui::TableView&, long section) {
    const auto shown = shownSection(root_, section);
    return shown ? shown->footerView() : nullptr;
}

std::optional<ui::IndexPath>
FormViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto element = root_ ? root_->visibleElementAt(indexPath) : nullptr;
    // Returning no path refuses the selection, so a tap on a disabled or unselectable element does
    // not go on to rowTapped().
    if (!element || !element->isEnabled() || !element->isSelectable()) {
        return std::nullopt;
    }
    return indexPath;
}

void FormViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                          const ui::IndexPath& indexPath) {
    // rowTapped() runs code that may release this controller or install another root, which can
    // replace the table. The local copies keep the controller, the tapped table and the element
    // alive until the end, and the deselection goes to the table that was tapped.
    const auto protector = sharedSelf();
    const auto table = tableView_;
    const auto element = root_ ? root_->visibleElementAt(indexPath) : nullptr;
    if (!element) {
        return;
    }
    const auto cell = std::dynamic_pointer_cast<FormCell>(tableView.cellForRowAtIndexPath(indexPath));
    // The cell pointer is null when the table has no FormCell for the row, so elements must allow
    // for that.
    element->rowTapped(*this, cell.get(), indexPath);
    if (table) {
        table->deselectRowAtIndexPath(indexPath, true);
    }
}

void FormViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                   const ui::IndexPath& indexPath) {
    const auto provider = styleProvider();
    auto* formCell = dynamic_cast<FormCell*>(&cell);
    const auto element = root_ ? root_->visibleElementAt(indexPath) : nullptr;
    // The hook takes references, so it is called only when the provider is still alive, the cell
    // is a FormCell and the path still leads to a shown element.
    if (provider && formCell && element) {
        provider->cellWillAppearForElement(*formCell, *element, indexPath);
    }
}

} // namespace kit
