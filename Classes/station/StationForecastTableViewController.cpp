/*
 * Fetches a spot's forecast whenever the screen appears and shows it in a single table row. The
 * requests belong to load_, which reports back through three hooks: modelsListed, showSteps and
 * showFailure. The hooks store what came in rawModelData_, modelDataRowHeight_ and modelsAtSpot_,
 * and the table reads these three back through the data source methods at the end when the row is
 * reloaded. They must therefore be up to date before a reload is asked for.
 */
#include "Classes/station/StationForecastTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastTableSettingsViewController.h"
#include "Classes/station/StationForecastScreenFrame.h"
#include "Classes/station/StationForecastTableCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/TableView.h"

StationForecastTableViewController::StationForecastTableViewController(fnd::Passkey key,
                                                                       ui::TableViewStyle style)
    : ui::TableViewController(key, style) {}

StationForecastTableViewController::~StationForecastTableViewController() {
    // The observer is registered under this raw pointer, so the entry has to go before the address
    // can belong to another object.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    load_->cancel();
    rawModelData_.clear();
    // The HUD is shown through static calls and does not belong to this screen, so it would not go
    // away with it.
    kit::ProgressHUD::dismiss();
}

std::shared_ptr<StationForecastTableViewController> StationForecastTableViewController::init() {
    return fnd::make<StationForecastTableViewController>(ui::TableViewStyle::Plain);
}

std::string StationForecastTableViewController::className() const {
    return "StationForecastTableViewController";
}

// ---- lifecycle -------------------------------------------------------------------

void StationForecastTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // spot_ may still be null after this; loadForecast and the settings block below both check for
    // that.
    StationForecastScreenFrame::takeSpot(*this, spot_);

    // The block outlives this call. A strong pointer in it would keep the screen alive, and the
    // destructor that removes the observer would not run.
    std::weak_ptr<StationForecastTableViewController> weakSelf =
        std::static_pointer_cast<StationForecastTableViewController>(shared_from_this());
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, SpotForecastRequests::kDetailPageNotification,
        [weakSelf](const fnd::Notification& notification) {
            if (const auto self = weakSelf.lock()) {
                // The models and the selection are read when the notification arrives, so the
                // settings get those of the latest reply. Without a spot the ID passed is 0.
                SpotForecastRequests::pushSettingsWhenAsked(
                    notification, *self, self->selectedModelID(), self->availableModelIds(),
                    self->availableModels(), self->spot_ ? self->spot_->spotID() : 0);
            }
        });
    // The hooks are in place before viewDidAppear starts the first load, so no answer can find
    // them unset.
    load_->setHooksOf(std::static_pointer_cast<StationForecastTableViewController>(shared_from_this()),
                      &StationForecastTableViewController::modelsListed,
                      &StationForecastTableViewController::showSteps,
                      &StationForecastTableViewController::showFailure);
    StationForecastScreenFrame::styleTable(*this);
    const auto table = tableView();
    table->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    table->setContentInset({0, 0, 100, 0});
}

void StationForecastTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);

    // Returning from the pushed settings also comes through here, after viewWillDisappear has
    // cancelled the earlier load, so the forecast is asked for again.
    loadForecast();
}

void StationForecastTableViewController::loadForecast() {
    // Leaves before the HUD goes up, since no answer would come to take it down. spotIsVirtual
    // below also needs a spot.
    if (!spot_) {
        return;
    }
    kit::ProgressHUD::show();
    // The table of the last answer stays, at its own height, until a new
    // answer replaces it: cut to the bare row it would lie under the rows
    // and the banner below it.
    if (rawModelData_.empty()) {
        modelDataRowHeight_ = kInitialRowHeight;
    }
    load_->start(spot_, spotIsVirtual());
}

void StationForecastTableViewController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    kit::ProgressHUD::dismiss();
    load_->cancel();
}

// The fit beside the advert is worked out with the superview, whose size a rotation can change, so
// both layout steps of viewDidAppear run again in the same order. The forecast is not fetched
// again.
void StationForecastTableViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);
}

void StationForecastTableViewController::done() {
    dismissViewController(true);
}

// Needs a spot; loadForecast checks for one before it calls this. Types 101 and -1 count as
// virtual, while 0 or 100 do not.
bool StationForecastTableViewController::spotIsVirtual() const {
    const auto type = static_cast<std::int64_t>(spot_->type());
    return type == 101 || type == -1;
}

void StationForecastTableViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

// ---- the load --------------------------------------------------------------------------

// A spot that serves no model any more has no steps to show: the table of
// an earlier answer goes and the row says so. With models listed the
// settings button works even before (or without) their steps.
void StationForecastTableViewController::modelsListed() {
    using Models = StationForecastTableCell::ModelsAtSpot;
    // Stored before the check for a loaded view, so that a cell filled later still learns of it
    // through tableViewCellForRowAtIndexPath.
    modelsAtSpot_ = availableModelIds().empty() ? Models::NoneListed : Models::Listed;
    if (modelsAtSpot_ == Models::NoneListed) {
        fnd::Log::info("no forecast models for the spot");
        // With models listed the HUD stays up, because the request for the steps is still to be
        // answered and showSteps or showFailure will dismiss it.
        kit::ProgressHUD::dismiss();
    }
    if (!isViewLoaded()) {
        return;
    }
    // dropTable reloads the row, and that fill hands modelsAtSpot_ to the cell, so the direct call
    // below is not needed.
    if (modelsAtSpot_ == Models::NoneListed && !rawModelData_.empty()) {
        dropTable();
        return;
    }
    // The table may have no cell for the row at the moment. Nothing is lost then, as the stored
    // value is passed on at the next fill.
    if (const auto cell =
            std::dynamic_pointer_cast<StationForecastTableCell>(tableView()->cellForRowAtIndexPath({0, 0}))) {
        cell->setModelsAtSpot(modelsAtSpot_);
    }
}

void StationForecastTableViewController::showSteps(KRAPIGetModelDataBySpot& request) {
    hideLoadFailure();
    const auto table = tableView();
    if (const auto cell =
            std::dynamic_pointer_cast<StationForecastTableCell>(table->cellForRowAtIndexPath({0, 0}))) {
        cell->cleanupForecastTableCell();
    }
    const auto defaults = KRAPI::userDefaults();
    // The value 1 selects the advanced table, which enters into the row's height below; other
    // values count as not advanced.
    const bool advanced = defaults->integerForKey("modelViewParams") == 1;
    if (const auto& steps = request.modelDataArray()) {
        rawModelData_ = *steps;
        // Each step with a name overwrites the saved one, so the last named step wins. If no step
        // has a name, the earlier saved name stays.
        for (const auto& step : rawModelData_) {
            if (step->modelName()) {
                defaults->setObject("currentModelName", *step->modelName());
            }
        }
        // Measured afresh for each reply: a second reply while the screen stays
        // up must not add to the height the first one gave.
        modelDataRowHeight_ = SpotForecastRequests::rowHeight(rawModelData_, advanced);
        defaults->synchronize();
        // The reload asks for the row's height and fills the cell from rawModelData_, so both have
        // to be set by now.
        table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    }
    kit::ProgressHUD::dismiss();
}

// The table of the last answer stays under the message, unless every model
// was refused: it would be titled with a model just refused.
void StationForecastTableViewController::showFailure(SpotForecastLoad::Failure failure) {
    kit::ProgressHUD::dismiss();
    // After another kind of failure, a table with steps stays as it is and only gains the message
    // above it. With no steps held there is nothing to drop.
    if (failure == SpotForecastLoad::Failure::EveryModelRefused && isViewLoaded() && !rawModelData_.empty()) {
        dropTable();
    }
    showLoadFailure();
}

// Needs a loaded view; both callers check this. The steps and the height are reset before the
// reload, which then fills the cell from an empty list at the bare height, leaving modelsAtSpot_
// to decide what the row says.
void StationForecastTableViewController::dropTable() {
    if (const auto cell =
            std::dynamic_pointer_cast<StationForecastTableCell>(tableView()->cellForRowAtIndexPath({0, 0}))) {
        cell->cleanupForecastTableCell();
    }
    rawModelData_.clear();
    modelDataRowHeight_ = kInitialRowHeight;
    tableView()->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
}

// Above the table's row, which keeps the steps of the last reply that came.
void StationForecastTableViewController::showLoadFailure() {
    if (!isViewLoaded()) {
        return;
    }
    // The failure view is held by this screen, so a strong pointer in its retry block would make a
    // cycle and keep both alive.
    std::weak_ptr<StationForecastTableViewController> weakSelf =
        std::static_pointer_cast<StationForecastTableViewController>(shared_from_this());
    KRLoadFailureView::showAboveRows(
        loadFailureView_, *tableView(),
        fnd::LocalizedStrings::localizedString("The forecast could not be loaded."), [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                // The message goes before the new request starts; should that fail too,
                // showFailure puts it back.
                self->hideLoadFailure();
                self->loadForecast();
            }
        });
}

void StationForecastTableViewController::hideLoadFailure() {
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
    }
}

// ---- the table ---------------------------------------------------------------------------

long StationForecastTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The row exists even without steps, so that index path {0, 0} can be reloaded and the cell
    // has a place to say that there is no forecast.
    return 1;
}

double StationForecastTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath&) {
    return modelDataRowHeight_;
}

double StationForecastTableViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
    // A hundredth of a point is too little to see; the empty view returned below fills it.
    return 0.01;
}

std::shared_ptr<ui::View> StationForecastTableViewController::tableViewViewForFooterInSection(ui::TableView&,
                                                                                              long) {
    return fnd::make<ui::View>();
}

std::shared_ptr<ui::TableViewCell>
StationForecastTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<StationForecastTableCell>(
        tableView.dequeueReusableCellWithIdentifier(StationForecastTableCell::kReuseIdentifier));
    // The cast gives null both when no cell waits for reuse and when the waiting one is of another
    // class; either way a new cell is made.
    if (!cell) {
        cell = StationForecastTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                       StationForecastTableCell::kReuseIdentifier);
    }
    // Drops the frame a reused cell brings along. The host's size reaches the cell separately, as
    // the second argument of setTableCell.
    cell->setFrame({});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // Comes before setTableCell so that a fill with an empty list already knows whether models are
    // listed, which decides the settings button and the no-forecast text.
    cell->setModelsAtSpot(modelsAtSpot_);
    cell->setTableCell(rawModelData_, view()->frame());
    return cell;
}
