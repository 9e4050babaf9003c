/*
 * Runs a table from a list of section and row objects that the screen builds itself, with the rows
 * serving directly as the table's cells. loadView creates the views and the empty section list, so
 * sections can be added only after it. The table's questions use positions that count only what is
 * not hidden, and these are translated to sections and rows on each call. Taps run the actions
 * stored on the row, with exceptions caught and reported. A row with an option list opens it on
 * the navigation stack, and an activity state can hide the table behind a text and a spinner.
 */
#include "SXLibrary/TableViewController/SXTableViewController.h"

#include <algorithm>
#include <exception>

#include "SXLibrary/TableViewController/SXContainerTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ExceptionName.h"
#include "platform/foundation/FaultReporter.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

// Above this foundation version the system is 7 or later: plain tables and
// tiled caption backgrounds.
constexpr double kLastFoundationVersionOfSystem6 = 993;

bool isSystem7OrLater() {
    return fnd::Device::foundationVersionNumber() > kLastFoundationVersionOfSystem6;
}

// The section must not be null, which addSection ensures for those in the list.
bool isSectionShown(const std::shared_ptr<SXTableViewSection>& section) {
    return !section->hidden();
}

const std::vector<std::shared_ptr<SXTableViewSection>>& noSections() {
    // Static, because sections() returns a reference that must outlive the call even when there is
    // no list yet.
    static const std::vector<std::shared_ptr<SXTableViewSection>> none;
    return none;
}

} // namespace

SXTableViewController::SXTableViewController(fnd::Passkey key) : ui::ViewController(key) {}

SXTableViewController::~SXTableViewController() = default;

std::shared_ptr<SXTableViewController> SXTableViewController::init() {
    return fnd::make<SXTableViewController>();
}

std::string SXTableViewController::className() const {
    return "SXTableViewController";
}

std::shared_ptr<SXTableViewController> SXTableViewController::sharedSelf() {
    // Null while no shared pointer owns the object, as in a constructor, so loadView checks the
    // result before using it.
    return std::static_pointer_cast<SXTableViewController>(weak_from_this().lock());
}

// ---- the view ------------------------------------------------------------------------------

void SXTableViewController::loadView() {
    auto root = fnd::make<ui::View>(gfx::Rect());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);
    setView(root);

    activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator_->setFrame(fnd::Device::isTablet() ? gfx::Rect(338, 387, 37, 37)
                                                         : gfx::Rect(141, 121, 37, 37));
    activityIndicator_->setHidesWhenStopped(true);
    activityIndicator_->setHidden(true);
    root->addSubview(activityIndicator_);

    activityText_ = fnd::make<ui::Label>(fnd::Device::isTablet() ? gfx::Rect(20, 35, 672, 612)
                                                                 : gfx::Rect(20, 35, 280, 287));
    activityText_->setBackgroundColor(gfx::Color::clearColor());
    activityText_->setFont(gfx::Font::systemFont(14));
    activityText_->setHidden(true);
    activityText_->setNumberOfLines(0);
    activityText_->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(activityText_);

    tableView_ = fnd::make<ui::TableView>(gfx::Rect(), isSystem7OrLater() ? ui::TableViewStyle::Plain
                                                                          : ui::TableViewStyle::Grouped);
    // The screen owns the table, so the table gets only weak references back. Strong ones would
    // form a cycle and neither would be freed.
    if (auto self = sharedSelf()) {
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    tableView_->setEditing(false, false);
    tableView_->setHidden(false);
    // Added last, the table lies over the spinner and the text, which is why startActivityWithText
    // hides it.
    root->addSubview(tableView_);

    // From here on addSection accepts sections. Running loadView again starts over with an empty
    // list.
    sections_.emplace();
}

// ---- sections ------------------------------------------------------------------------------

void SXTableViewController::addSection(const std::shared_ptr<SXTableViewSection>& section) {
    if (!section) {
        FND_REPORT_ASSERT("");
        return;
    }
    section->setParentViewController(sharedSelf());
    // Before loadView there is no list to join, so the section is reported and not kept.
    if (!sections_) {
        FND_REPORT_ASSERT("");
        return;
    }
    sections_->push_back(section);
}

std::shared_ptr<SXTableViewSection>
SXTableViewController::addSectionWithRows(std::initializer_list<std::shared_ptr<SXTableViewRow>> rows) {
    auto section = SXTableViewSection::init();
    // The section joins the screen before it gets its rows, so each row enters a section that
    // already has its parent.
    addSection(section);
    for (const auto& row : rows) {
        // The first null ends the list: {a, null, b} adds only a.
        if (!row) {
            break;
        }
        section->addRow(row);
    }
    return section;
}

void SXTableViewController::removeAllSections() {
    if (sections_) {
        // The list is emptied but still exists, so new sections can follow at once. The table is
        // not told, so the caller has to reload it.
        sections_->clear();
    }
}

std::shared_ptr<SXTableViewSection> SXTableViewController::sectionAtIndex(std::size_t index) const {
    const auto& all = sections();
    // This index counts hidden sections too, unlike the table's own section numbers.
    return index < all.size() ? all[index] : nullptr;
}

std::shared_ptr<SXTableViewSection> SXTableViewController::visibleSectionAtIndex(long index) const {
    if (index < 0) {
        return nullptr;
    }
    for (const auto& section : sections()) {
        // The index counts down only on shown sections. With A shown, B hidden and C shown, index
        // 1 drops to 0 at A, skips B and returns C.
        if (isSectionShown(section) && index-- == 0) {
            return section;
        }
    }
    return nullptr;
}

const std::vector<std::shared_ptr<SXTableViewSection>>& SXTableViewController::sections() const {
    return sections_ ? *sections_ : noSections();
}

std::shared_ptr<SXTableViewRow> SXTableViewController::rowAtIndexPath(const ui::IndexPath& indexPath) const {
    const auto section = visibleSectionAtIndex(indexPath.section);
    // Both numbers are positions among what is shown, as the table hands them out.
    return section ? section->visibleRowAtIndex(indexPath.row) : nullptr;
}

// The reverse of rowAtIndexPath: hidden sections and rows take no number. If the first section is
// hidden and the second holds a hidden row and then this one, the answer is section 0, row 0. A
// row that is hidden, or lies in a hidden section, has no path.
std::optional<ui::IndexPath> SXTableViewController::indexPathOfRow(const SXTableViewRow& row) const {
    long sectionNumber = 0;
    for (const auto& section : sections()) {
        if (section->hidden()) {
            continue;
        }
        long rowNumber = 0;
        for (const auto& candidate : section->rows()) {
            if (candidate->hidden()) {
                continue;
            }
            if (candidate.get() == &row) {
                return ui::IndexPath{sectionNumber, rowNumber};
            }
            ++rowNumber;
        }
        ++sectionNumber;
    }
    return std::nullopt;
}

bool SXTableViewController::hasCaption(long visibleSection) const {
    const auto section = visibleSectionAtIndex(visibleSection);
    return section && section->caption().has_value();
}

// ---- row actions -----------------------------------------------------------------------------

void SXTableViewController::showSubCellsListView(SXTableViewRow& row) {
    // A row of another class gives null here and ends in the same assertion as a container without
    // a list.
    auto* container = dynamic_cast<SXContainerTableCell*>(&row);
    const auto list = container ? container->subCellListViewController() : nullptr;
    if (!list) {
        FND_REPORT_ASSERT("");
        return;
    }
    // Set before the push, because the list commits its choice to this row when it disappears.
    list->setParentCell(std::static_pointer_cast<SXContainerTableCell>(container->weak_from_this().lock()));
    // The title is more than a heading: the list also posts it to name the setting that was
    // chosen.
    list->navigationItem()->setTitle(container->label() ? container->label()->text() : std::string());
    if (auto navigation = navigationController()) {
        navigation->pushViewController(list, true);
    } else {
        fnd::Log::warning("static table: an option list cannot open on a screen outside a navigation stack");
    }
}

void SXTableViewController::selectCellInRow(SXTableViewRow& row) {
    // A hidden row has no path, and before loadView there is no table. Either way the call does
    // nothing.
    if (const auto path = indexPathOfRow(row); path && tableView_) {
        tableView_->selectRowAtIndexPath(*path, true, ui::TableViewScrollPosition::None);
    }
}

void SXTableViewController::deselectCellInRow(SXTableViewRow& row) {
    if (const auto path = indexPathOfRow(row); path && tableView_) {
        tableView_->deselectRowAtIndexPath(*path, false);
    }
}

void SXTableViewController::performRowAction(
    const std::function<void(SXTableViewController&, SXTableViewRow&)>& action, SXTableViewRow& row) {
    if (!action) {
        return;
    }
    // A copy: an action may give its row another action while it runs.
    const auto run = action;
    // An exception ends here, so it never reaches the table in the middle of handling a tap.
    try {
        run(*this, row);
    } catch (const std::exception& exception) {
        FND_REPORT_ERROR("Exception in a row action. Caught %@: %@", fnd::ExceptionName::of(exception),
                         exception.what());
    } catch (...) {
        FND_REPORT_ERROR("Exception in a row action.");
    }
}

// ---- activity ----------------------------------------------------------------------------------

// Before loadView() there is nothing to show or hide; only the state changes.
void SXTableViewController::startActivityWithText(std::string text) {
    // Calls are not counted: a second start only replaces the text, and one stopActivity ends the
    // activity however often it was started.
    activityInProgress_ = true;
    if (activityText_) {
        activityText_->setText(std::move(text));
        activityText_->setHidden(false);
    }
    if (tableView_) {
        tableView_->setHidden(true);
    }
    if (activityIndicator_) {
        activityIndicator_->startAnimating();
    }
}

void SXTableViewController::stopActivity() {
    if (activityText_) {
        activityText_->setHidden(true);
    }
    if (tableView_) {
        tableView_->setHidden(false);
    }
    if (activityIndicator_) {
        activityIndicator_->stopAnimating();
    }
    activityInProgress_ = false;
}

// ---- the table's questions ------------------------------------------------------------------------

long SXTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Must use the same test as visibleSectionAtIndex, or the table would ask for sections that
    // cannot be found.
    return static_cast<long>(std::count_if(sections().begin(), sections().end(), isSectionShown));
}

long SXTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    const auto shown = visibleSectionAtIndex(section);
    // A section number past the last shown section answers 0 rows.
    return shown ? shown->numberOfVisibleRowsInSection() : 0;
}

std::shared_ptr<ui::TableViewCell>
SXTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = rowAtIndexPath(indexPath);
    if (!row) {
        // A flag changed without a reload: the table still counts the old
        // rows. A blank row keeps it going until the screen reloads.
        FND_REPORT_ASSERT("");
        auto blank = SXTableViewRow::initWithStyle(ui::TableViewCellStyle::Default);
        blank->setBackgroundColor(gfx::Color::clearColor());
        blank->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return blank;
    }
    // Marks may have changed since the row was last shown, so its value is read again each time
    // the table asks for it. Without a list the step is skipped, because the read would replace a
    // text set by the screen with an empty one.
    if (auto* container = dynamic_cast<SXContainerTableCell*>(row.get());
        container && container->subCellListViewController()) {
        container->retrieveValueFromSelectedSubCells();
    }
    return row;
}

double SXTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    const auto row = rowAtIndexPath(indexPath);
    // A negative height means the row has none of its own and takes the table's. A height of 0 is
    // used as it is.
    return row && row->height() >= 0 ? row->height() : tableView.rowHeight();
}

double SXTableViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    // This is the space the table reserves, set apart from the height of the view built in
    // tableViewViewForHeaderInSection.
    return hasCaption(section) ? kCaptionHeaderHeight : kUncaptionedSpacing;
}

double SXTableViewController::tableViewHeightForFooterInSection(ui::TableView&, long section) {
    return hasCaption(section) ? kCaptionFooterHeight : kUncaptionedSpacing;
}

std::shared_ptr<ui::View> SXTableViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                 long section) {
    const double width = tableView.bounds().width();
    const auto shown = visibleSectionAtIndex(section);
    // An uncaptioned section gets a clear view and not null. This test also covers the dereference
    // of the caption further down.
    if (!shown || !shown->caption()) {
        auto spacer = fnd::make<ui::View>(gfx::Rect(0, 0, width, 1));
        spacer->setBackgroundColor(gfx::Color::clearColor());
        return spacer;
    }
    auto header = fnd::make<ui::View>(gfx::Rect(0, 0, width, kCaptionHeaderViewHeight));
    header->setBackgroundColor(isSystem7OrLater()
                                   ? gfx::Color::withPatternImage(gfx::Image::named("background-tile"))
                                   : gfx::Color::clearColor());
    // Setting the same height again would make the table lay out anew for
    // every header it shows.
    if (tableView.sectionHeaderHeight() != kCaptionHeaderViewHeight) {
        tableView.setSectionHeaderHeight(kCaptionHeaderViewHeight);
    }
    // The caption keeps its margin at both ends of the header, however wide
    // the table makes the header when it turns.
    auto caption =
        fnd::make<ui::Label>(gfx::Rect(kCaptionMargin, 0, std::max(0.0, width - 2 * kCaptionMargin), 20));
    caption->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    caption->setText(*shown->caption());
    caption->setFont(gfx::Font::named("ProximaNova-Bold", 16));
    caption->setBackgroundColor(gfx::Color::clearColor());
    caption->setTextAlignment(gfx::TextAlignment::Left);
    // Without a colour set for the screen, the label keeps its default text colour.
    if (sectionHeaderColor_) {
        caption->setTextColor(*sectionHeaderColor_);
    }
    header->addSubview(caption);
    return header;
}

std::shared_ptr<ui::View> SXTableViewController::tableViewViewForFooterInSection(ui::TableView& tableView,
                                                                                 long) {
    auto footer = fnd::make<ui::View>(gfx::Rect(0, 0, tableView.bounds().width(), kFooterViewHeight));
    // Clear like the spacer above, so a footer adds distance without showing anything.
    footer->setBackgroundColor(gfx::Color::clearColor());
    return footer;
}

std::optional<ui::IndexPath>
SXTableViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The shared pointer keeps the row alive even if its action removes the section it belongs to.
    if (const auto row = rowAtIndexPath(indexPath)) {
        performRowAction(row->willSelectRow(), *row);
    }
    // The path goes back unchanged, so an action here can prepare for the selection but cannot
    // refuse or redirect it.
    return indexPath;
}

void SXTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The row is looked up afresh, as the earlier action may have hidden or removed rows. If
    // nothing is at that position any more, no action runs.
    if (const auto row = rowAtIndexPath(indexPath)) {
        performRowAction(row->didSelectRow(), *row);
    }
}
