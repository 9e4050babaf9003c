/*
 * Runs a list screen whose table, spinner and message label are made in the constructor and join a
 * view tree in loadView. Before the screen appears the table is laid out and the data perhaps
 * reloaded; once it has appeared, updateView redraws the rows and calls one of the two item hooks.
 * startActivityWithText and stopActivity swap the table for the message and back. The spinner's
 * hidden state, not activityInProgress_, decides whether updateView does its work.
 */
#include "Classes/controls/KRTableViewController.h"

#include <algorithm>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRContainer.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// The subviews are built here rather than in loadView, so the table and the label can be reached
// before the screen's view is loaded.
KRTableViewController::KRTableViewController(fnd::Passkey key) : ui::ViewController(key) {
    buildView();
}

KRTableViewController::~KRTableViewController() = default;

std::shared_ptr<KRTableViewController> KRTableViewController::init() {
    return fnd::make<KRTableViewController>();
}

std::string KRTableViewController::className() const {
    return "KRTableViewController";
}

void KRTableViewController::buildView() {
    const bool tablet = fnd::Device::isTablet();
    activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator_->setFrame(tablet ? gfx::Rect(366, 258, 37, 37) : gfx::Rect(141, 121, 37, 37));
    activityIndicator_->setHidden(true);
    // Ties the spinner's visibility to its animation, which updateView depends on when it reads
    // isHidden.
    activityIndicator_->setHidesWhenStopped(true);

    activityText_ = fnd::make<ui::Label>(tablet ? gfx::Rect(20, 0, 672, 612) : gfx::Rect(20, 0, 280, 287));
    activityText_->setBackgroundColor(gfx::Color::clearColor());
    activityText_->setFont(gfx::Font::systemFont(14));
    activityText_->setHidden(true);
    // Zero means no limit on the number of lines.
    activityText_->setNumberOfLines(0);
    activityText_->setTextAlignment(gfx::TextAlignment::Center);
    activityText_->setTextColor(gfx::Color::whiteColor());

    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    // A provisional frame: layOutTable replaces it before the screen shows.
    tableView_ = fnd::make<ui::TableView>(
        gfx::Rect(0, 0, screen.width(), screen.height() - kTableBottomSpace), ui::TableViewStyle::Plain);
    tableView_->setHidden(false);
    tableView_->setBackgroundColor(gfx::Color::clearColor());
    tableView_->setEditing(false, false);
    tableView_->setIndicatorStyle(ui::ScrollViewIndicatorStyle::Black);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setSeparatorColor(KRRowStyle::separatorGrey());
    tableView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                    ui::AutoresizingMask::FlexibleBottomMargin);
}

void KRTableViewController::loadView() {
    auto root = fnd::make<ui::View>(ui::Application::shared().applicationFrame());
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);
    // The screen is shared only now, so the table learns its data source here.
    if (auto self = std::dynamic_pointer_cast<KRTableViewController>(weak_from_this().lock())) {
        // The screen owns the table, so the table gets weak references; strong ones would form a
        // cycle and keep both alive.
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    root->addSubview(activityIndicator_);
    root->addSubview(activityText_);
    // Added last, the table lies above the spinner and the message, which is why an activity hides
    // it.
    root->addSubview(tableView_);
    setView(std::move(root));
}

void KRTableViewController::viewWillAppear(bool animated) {
    // The view may have changed size since it was last shown, so the table is measured afresh each
    // time.
    layOutTable();
    const auto defaults = KRAPI::userDefaults();
    // Missing settings count as 0: no reload.
    if (defaults && defaults->integerForKey("resultCount") != 0) {
        reloadSpotData();
    }
    ui::ViewController::viewWillAppear(animated);
}

void KRTableViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // Runs after the turn, when the view's bounds have their new size.
    layOutTable();
}

void KRTableViewController::layOutTable() {
    const auto holder = view();
    const gfx::Rect area = holder->bounds();
    // The height stops at 0 instead of going negative: a view 416 high gives a table of 356, one
    // 50 high gives 0.
    tableView_->setFrame({area.minX(), area.minY(), AdvertisingColumn::widthBesideIn(holder.get()),
                          std::max(0.0, area.height() - kTableBottomSpace)});
}

void KRTableViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    updateView();
}

bool KRTableViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRTableViewController::reloadSpotData() {}

void KRTableViewController::updateViewWithItems() {}

void KRTableViewController::updateViewWithNoItems() {}

void KRTableViewController::updateView() {
    // A visible spinner means an activity is running; neither the table nor the hooks are touched
    // then.
    if (!activityIndicator_->isHidden()) {
        return;
    }
    // Read before reloadData, which drops the selection. It is restored by position, so if the
    // items have changed order another item may end up selected.
    const auto selected = tableView_->indexPathForSelectedRow();
    tableView_->reloadData();
    tableView_->selectRowAtIndexPath(selected, false, ui::TableViewScrollPosition::None);
    if (!tableItems_.empty()) {
        updateViewWithItems();
    } else {
        updateViewWithNoItems();
    }
}

void KRTableViewController::startActivityWithText(std::string text) {
    // Moves the message 35 points lower than buildView placed it, and on a tablet also from x 20
    // to 48; the spinner stays where it was.
    activityText_->setFrame(fnd::Device::isTablet() ? gfx::Rect(48, 35, 672, 612)
                                                    : gfx::Rect(20, 35, 280, 287));
    activityInProgress_ = true;
    activityText_->setText(std::move(text));
    activityText_->setHidden(false);
    activityIndicator_->startAnimating();
    tableView_->setHidden(true);
}

// Only swaps what is visible. The table keeps the rows of its last reload, so call updateView
// after this, not before, to show items that arrived during the activity.
void KRTableViewController::stopActivity() {
    activityText_->setHidden(true);
    activityIndicator_->stopAnimating();
    activityInProgress_ = false;
    tableView_->setHidden(false);
}

long KRTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The section is ignored, so a subclass with several sections has to override this.
    return static_cast<long>(tableItems_.size());
}

std::shared_ptr<ui::TableViewCell>
KRTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return nullptr;
}
