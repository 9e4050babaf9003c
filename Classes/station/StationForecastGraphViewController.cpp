/*
 * Shows one spot's wind graph as a table with a single row. The row's cell comes from the forecast
 * screens' host and is built for the view's frame at that moment, so the page refills the row
 * after it appears and after a rotation. A graph cell reports back whether its graph could be
 * shown, and that report puts a failure message above the row or takes it away. Retrying from the
 * message refills the row, which starts the same path again.
 */
#include "Classes/station/StationForecastGraphViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/StationForecastScreenFrame.h"
#include "Classes/station/StationGraphTableCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

StationForecastGraphViewController::StationForecastGraphViewController(fnd::Passkey key,
                                                                       ui::TableViewStyle style)
    : ui::TableViewController(key, style) {}

std::shared_ptr<StationForecastGraphViewController> StationForecastGraphViewController::init() {
    return fnd::make<StationForecastGraphViewController>(ui::TableViewStyle::Plain);
}

std::string StationForecastGraphViewController::className() const {
    return "StationForecastGraphViewController";
}

void StationForecastGraphViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    StationForecastScreenFrame::takeSpot(*this, spot_);
    StationForecastScreenFrame::styleTable(*this);
    const auto table = tableView();
    table->setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(table->bounds()));
    // The banner's strip lies over the foot of the table: the graph's hours
    // and arrows scroll up clear of it where the screen shows less than the
    // row above it (a phone held sideways), as on the forecast table.
    table->setContentInset({0, 0, kBottomInset, 0});
}

// Runs on each appearance, not just the first, so the row is refilled and the spot's message is
// shown again whenever the page comes back on screen. The table is fitted first, so that the
// refilled row meets the final layout.
void StationForecastGraphViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);
    tableView()->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    // A message counts only from six characters up: a length of 5 shows nothing, a length of 6
    // brings the alert.
    if (spot_ && spot_->spotMessage() && spot_->spotMessage()->size() > 5) {
        auto alert = fnd::make<ui::AlertView>(spot_->name().value_or(""), *spot_->spotMessage(),
                                              std::weak_ptr<ui::AlertViewDelegate>(), "OK");
        alert->show();
    }
}

void StationForecastGraphViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);
    // The existing cell was made for the frame before the turn, so the row has to be filled again
    // once the table has been refitted.
    tableView()->reloadData();
}

void StationForecastGraphViewController::done() {
    dismissViewController(true);
}

void StationForecastGraphViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

long StationForecastGraphViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 1;
}

double StationForecastGraphViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath&) {
    // The height is the same in both orientations, so a short screen scrolls the graph rather than
    // squeezing it.
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
StationForecastGraphViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath&) {
    auto cell = ForecastScreensHost::current()->graphCell(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier), spot_, view()->frame());
    cell->setFrame({});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The host may return another kind of cell; such a cell reports no result, and the failure
    // message then stays as it is.
    if (const auto graphCell = std::dynamic_pointer_cast<StationGraphTableCell>(cell)) {
        // The cell keeps this callback while the page's table keeps the cell, so a strong
        // reference here would form a cycle. The callback is set on each fill, so a reused cell
        // also reports to this page.
        std::weak_ptr<StationForecastGraphViewController> weakSelf =
            std::static_pointer_cast<StationForecastGraphViewController>(shared_from_this());
        graphCell->setOnGraphResult([weakSelf](bool shown) {
            if (const auto self = weakSelf.lock()) {
                self->showGraphResult(shown);
            }
        });
    }
    return cell;
}

void StationForecastGraphViewController::showGraphResult(bool shown) {
    if (shown) {
        hideLoadFailure();
    } else {
        showLoadFailure();
    }
}

void StationForecastGraphViewController::showLoadFailure() {
    if (!isViewLoaded()) {
        return;
    }
    std::weak_ptr<StationForecastGraphViewController> weakSelf =
        std::static_pointer_cast<StationForecastGraphViewController>(shared_from_this());
    KRLoadFailureView::showAboveRows(
        loadFailureView_, *tableView(),
        fnd::LocalizedStrings::localizedString("The wind graph could not be loaded."), [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                // The message goes before the reload: if the new attempt fails at once, its own
                // message is not removed by this call.
                self->hideLoadFailure();
                // Filling the row again asks for the graph again.
                self->tableView()->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
            }
        });
}

// Also runs after a graph that loaded at the first attempt, when no failure message has been put
// up.
void StationForecastGraphViewController::hideLoadFailure() {
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
    }
}
