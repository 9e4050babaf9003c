/*
 * Shows a short menu whose two rows push the same alert list controller, told apart by a mode flag
 * set just before the push. viewDidLoad fills the text vectors that the table callbacks read
 * afterwards, and a row is recognised by comparing its text with the localized texts again, not by
 * its index. The table's width is fitted beside the advertising column on appearing, after a
 * rotation and when the column announces a change. That announcement is observed from viewDidLoad
 * until the destructor.
 */
#include "Classes/alerts/AlertsMenuTableViewController.h"

#include <cctype>

#include "Classes/alerts/KRActiveAlertsViewController.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// These are localization keys, not the texts shown. The rows hold the localized text, so a
// comparison with a row has to localize the key as well, or it would fail in a translated
// language.
constexpr const char* kAlertsMenuActive = "Active Alerts";
constexpr const char* kAlertsMenuEdit = "Edit My Alerts";

} // namespace

AlertsMenuTableViewController::AlertsMenuTableViewController(fnd::Passkey key)
    : ui::TableViewController(key, ui::TableViewStyle::Plain) {}

// The observer is registered under this object's address, so the entry has to go before the
// address becomes invalid.
AlertsMenuTableViewController::~AlertsMenuTableViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<AlertsMenuTableViewController> AlertsMenuTableViewController::init() {
    return fnd::make<AlertsMenuTableViewController>();
}

std::string AlertsMenuTableViewController::className() const {
    return "AlertsMenuTableViewController";
}

void AlertsMenuTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(fnd::localized("Alerts"));
    // The number of titles is the number of sections. The row count ignores its section argument,
    // so a second title here would show both rows twice.
    sectionTitles_ = {fnd::TextCase::upper(fnd::localized("Alerts"))};
    section1Items_ = {fnd::localized(kAlertsMenuActive), fnd::localized(kAlertsMenuEdit)};
    const auto table = tableView();
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBounces(false);
    // The centre keeps the handler, so a strong reference in it would hold this screen alive and
    // the destructor that removes the observer would not run. shared_from_this() also needs an
    // existing shared owner, which rules out doing this in the constructor.
    std::weak_ptr<AlertsMenuTableViewController> weakSelf =
        std::static_pointer_cast<AlertsMenuTableViewController>(shared_from_this());
    fnd::NotificationCenter::defaultCenter().addObserver(this, AdvertisingColumn::kChangedNotification,
                                                         [weakSelf](const fnd::Notification&) {
                                                             if (const auto self = weakSelf.lock()) {
                                                                 self->fitBesideColumn();
                                                             }
                                                         });
}

void AlertsMenuTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    fitBesideColumn();
    std::weak_ptr<AlertsMenuTableViewController> weakSelf =
        std::static_pointer_cast<AlertsMenuTableViewController>(shared_from_this());
    // A fresh button is made on each appearance and replaces the one before. Its handler holds the
    // screen weakly, because the screen's own navigation item may own the button and a strong
    // reference would close a cycle.
    auto menuButton = MenuButton::make([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->showMenu();
        }
    });
    // The bar shows the item of the navigation's top controller, which need not be this one.
    // Without a navigation controller, or with an empty stack, the button goes to this screen's
    // own item.
    const auto navigation = navigationController();
    const auto item = navigation && navigation->topViewController()
                          ? navigation->topViewController()->navigationItem()
                          : navigationItem();
    item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(menuButton));
}

void AlertsMenuTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // The table is the screen's view: the navigation gives it its whole area
    // when it first shows it, after it was fitted on the way in.
    fitBesideColumn();
}

void AlertsMenuTableViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    fitBesideColumn();
}

// Changes just the width and keeps the origin and height the table already has, so it can be
// repeated at any moment without moving the table.
void AlertsMenuTableViewController::fitBesideColumn() {
    const auto table = tableView();
    gfx::Rect frame = table->frame();
    frame.size.width = AdvertisingColumn::widthBesideIn(table->superview().get());
    table->setFrame(frame);
}

// The container is looked for as the parent of the navigation controller, not of this screen. The
// result is null without a navigation controller or when its parent is of another type, and
// showMenu() then does nothing.
std::shared_ptr<kit::SideMenuContainer> AlertsMenuTableViewController::menuContainerViewController() const {
    const auto navigation = navigationController();
    return navigation ? std::dynamic_pointer_cast<kit::SideMenuContainer>(navigation->parentViewController())
                      : nullptr;
}

void AlertsMenuTableViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] {});
    }
}

long AlertsMenuTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(sectionTitles_.size());
}

long AlertsMenuTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(section1Items_.size());
}

std::shared_ptr<ui::TableViewCell>
AlertsMenuTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    }
    // A row outside the list still gets a cell, without indexing past the vector; a reused one
    // keeps its former contents.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(section1Items_.size())) {
        return cell;
    }
    const std::string& text = section1Items_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(text);
    cell->textLabel()->setNumberOfLines(1);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // The icon follows the text rather than the row number, so reordering the items keeps icon and
    // text together. A text other than the active one gets the second icon.
    const bool active = text == fnd::localized(kAlertsMenuActive);
    cell->imageView()->setImage(gfx::Image::named(active ? "menu_alert" : "menu_config_alert"));
    return cell;
}

void AlertsMenuTableViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                              ui::TableViewCell& cell,
                                                                              const ui::IndexPath&) {
    // Without the image the cell keeps the background it has; the label styling below does not
    // depend on it.
    if (const auto gradient = gfx::Image::named("navGradient")) {
        cell.setBackgroundColor(gfx::Color::withPatternImage(gradient));
    }
    const auto label = cell.textLabel();
    label->setTextColor(gfx::Color::withRGB255(180, 180, 180));
    label->setFont(gfx::Font::named("ProximaNova-Bold", 16));
    label->setShadowColor(gfx::Color::withRGB255(23, 23, 23));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(gfx::Color::clearColor());
}

void AlertsMenuTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                     const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(section1Items_.size())) {
        return;
    }
    const std::string& text = section1Items_[static_cast<std::size_t>(indexPath.row)];
    // The text decides the mode. One that matches neither key returns before the options menu is
    // touched or a list is made.
    bool allAlerts = false;
    if (text == fnd::localized(kAlertsMenuActive)) {
        allAlerts = false;
    } else if (text == fnd::localized(kAlertsMenuEdit)) {
        allAlerts = true;
    } else {
        return;
    }
    OptionsMenuBuilder::installNoOptionsMenu();
    auto list = KRActiveAlertsViewController::init();
    // The mode has to be set before the push, because the list picks its title and its requests by
    // it once it appears.
    list->setAllAlertsMode(allAlerts);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(list, true);
    }
}
