/*
 * Fills a table with one row per option text, keeps the choice as marks on those rows, and hands
 * it back to the row that opened the list. A tap either toggles one mark or moves the single mark,
 * and a single choice is also posted as a notification. When the list disappears, the parent row
 * first reads the marks and then tells its delegate. The table frame is set again on each
 * appearance and rotation, from an application-wide area rule or the screen size.
 */
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"

#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "SXLibrary/TableViewController/SXContainerTableCell.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FaultReporter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {
// Shared by the option lists of the whole process, and null until the application sets a rule.
SXMultiSelectionListViewController::ScreenAreaRule screenAreaRule = nullptr;
} // namespace

SXMultiSelectionListViewController::SXMultiSelectionListViewController(fnd::Passkey key)
    : SXTableViewController(key) {}

SXMultiSelectionListViewController::~SXMultiSelectionListViewController() = default;

std::shared_ptr<SXMultiSelectionListViewController> SXMultiSelectionListViewController::init() {
    return fnd::make<SXMultiSelectionListViewController>();
}

std::string SXMultiSelectionListViewController::className() const {
    return "SXMultiSelectionListViewController";
}

// ---- options --------------------------------------------------------------------------------

void SXMultiSelectionListViewController::addStrings(const std::vector<std::string>& strings,
                                                    const SubCellFactory& subCellClass) {
    // The view must be loaded by now: the section list is created in loadView, and before that
    // addSection reports an assertion and keeps nothing.
    removeAllSections();
    // The rows join the section before the section joins the list, so they
    // carry no screen; the list performs their actions all the same.
    auto section = SXTableViewSection::init();
    for (std::size_t index = 0; index < strings.size(); ++index) {
        // An empty factory is treated like one that returns null: the assertion is reported and a
        // plain row takes the place.
        auto row = subCellClass ? subCellClass() : nullptr;
        auto option = std::dynamic_pointer_cast<SXBaseTableCell>(row);
        if (!option) {
            FND_REPORT_ASSERT("");
        } else {
            if (option->label()) {
                option->label()->setText(strings[index]);
            }
            option->setCellID(static_cast<std::int64_t>(index));
        }
        // A row that is not an option still holds its place, so that the
        // other options' IDs stay their raw indexes.
        section->addRow(row ? row : SXTableViewRow::initWithStyle(ui::TableViewCellStyle::Default));
    }
    addSection(section);
    if (const auto& table = tableView()) {
        table->reloadData();
    }
}

// Covers every section, whereas markSubCell reaches only the first.
void SXMultiSelectionListViewController::clearSubCellMarker() {
    for (const auto& section : sections()) {
        for (const auto& row : section->rows()) {
            if (auto option = std::dynamic_pointer_cast<SXBaseTableCell>(row)) {
                option->setMarked(false, false);
            }
        }
    }
}

void SXMultiSelectionListViewController::markSubCell(bool marked, std::size_t cellID) {
    const auto section = sectionAtIndex(0);
    if (auto option =
            std::dynamic_pointer_cast<SXBaseTableCell>(section ? section->rowAtIndex(cellID) : nullptr)) {
        option->setMarked(marked, false);
    }
}

void SXMultiSelectionListViewController::markSubCellExclusivelyWithID(std::size_t cellID) {
    // Clearing comes first, or it would wipe the new mark as well. An ID without a row therefore
    // leaves the list with no mark.
    clearSubCellMarker();
    markSubCell(true, cellID);
}

std::vector<std::shared_ptr<SXBaseTableCell>>
SXMultiSelectionListViewController::copyMarkedSubCellsArray() const {
    std::vector<std::shared_ptr<SXBaseTableCell>> marked;
    for (const auto& section : sections()) {
        for (const auto& row : section->rows()) {
            // Hidden options count too, since the raw rows are walked and not the visible ones.
            if (auto option = std::dynamic_pointer_cast<SXBaseTableCell>(row); option && option->isMarked()) {
                marked.push_back(std::move(option));
            }
        }
    }
    return marked;
}

std::shared_ptr<SXBaseTableCell> SXMultiSelectionListViewController::copyMarkedSubCell() const {
    if (multiSelect_) {
        FND_REPORT_ASSERT("");
    }
    const auto marked = copyMarkedSubCellsArray();
    if (marked.size() > 1) {
        FND_REPORT_ASSERT("");
    }
    return marked.empty() ? nullptr : marked.front();
}

// ---- taps ------------------------------------------------------------------------------------------

void SXMultiSelectionListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
    // A negative row would become a huge index in the unsigned cast below.
    if (indexPath.row < 0) {
        return;
    }
    // The position in the table serves as the raw row index, which holds as long as no option is
    // hidden.
    const auto cellID = static_cast<std::size_t>(indexPath.row);
    if (multiSelect_) {
        const auto option = std::dynamic_pointer_cast<SXBaseTableCell>(rowAtIndexPath(indexPath));
        // The tapped option takes the opposite of its present mark, and the other marks stay.
        // Nothing is posted in this mode.
        markSubCell(!(option && option->isMarked()), cellID);
        return;
    }
    // Tapping the option already chosen keeps it marked, so a single-choice list cannot be emptied
    // by a tap.
    markSubCellExclusivelyWithID(cellID);
    postChoice(indexPath.row);
}

// The title tells receivers which list was used: row 2 of a list titled "Units" posts ["Units",
// 2]. An untitled list still posts, but with an empty array.
void SXMultiSelectionListViewController::postChoice(long row) {
    const std::string& title = navigationItem()->title();
    fnd::Value object = fnd::Value::array();
    if (!title.empty()) {
        object.push_back(title);
        object.push_back(row);
    }
    fnd::NotificationCenter::defaultCenter().post("settingsPage", std::move(object));
}

double SXMultiSelectionListViewController::tableViewHeightForHeaderInSection(ui::TableView&, long) {
    // Replaces the base's header spacing, so the options start at the top of the table.
    return 0;
}

// ---- appearance -----------------------------------------------------------------------------------

void SXMultiSelectionListViewController::viewWillAppear(bool animated) {
    SXTableViewController::viewWillAppear(animated);
    // The screen may have turned while the list was away, so the frame is worked out on each
    // appearance.
    layoutTable();
}

void SXMultiSelectionListViewController::viewWillDisappear(bool animated) {
    SXTableViewController::viewWillDisappear(animated);
    // The strong reference keeps the row alive through both calls. A list whose row is gone has
    // nobody to commit to.
    const auto parent = parentCell();
    if (!parent) {
        return;
    }
    // The row must take its value before the delegate runs, so that the delegate finds the row
    // already showing the new choice.
    parent->retrieveValueFromSelectedSubCells();
    parent->performSubCellSelectionChanged();
}

void SXMultiSelectionListViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    fnd::Log::info("ui rotated - multiselect");
    layoutTable();
}

void SXMultiSelectionListViewController::setScreenAreaRule(ScreenAreaRule rule) {
    // Lists already on screen keep their frame until their next appearance or rotation.
    screenAreaRule = rule;
}

// Turned as well as shown, the list keeps to the area the rule leaves it.
void SXMultiSelectionListViewController::layoutTable() {
    const auto& table = tableView();
    if (!table) {
        return;
    }
    gfx::Size area;
    if (screenAreaRule) {
        area = screenAreaRule();
    } else {
        const fnd::ScreenSize screen = fnd::Device::orientedScreenSize();
        area = {screen.width, screen.height};
    }
    // The bottom space comes off the rule's area as well as the plain screen: an area of 320 by
    // 480 gives a table of 320 by 380.
    table->setFrame({0, 0, area.width, area.height - kBottomSpace});
}
