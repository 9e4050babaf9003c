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
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    dropRequests();
    rawModelData_.clear();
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
    StationForecastScreenFrame::takeSpot(*this, spot_);

    std::weak_ptr<StationForecastTableViewController> weakSelf =
        std::static_pointer_cast<StationForecastTableViewController>(shared_from_this());
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, SpotForecastRequests::kDetailPageNotification,
        [weakSelf](const fnd::Notification& notification) {
            if (const auto self = weakSelf.lock()) {
                SpotForecastRequests::pushSettingsWhenAsked(notification, *self, self->selectedModelID_,
                                                            self->availableModelIds_, self->availableModels_,
                                                            self->spot_ ? self->spot_->spotID() : 0);
            }
        });
    StationForecastScreenFrame::styleTable(*this);
    const auto table = tableView();
    table->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    table->setContentInset({0, 0, 100, 0});
}

void StationForecastTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);

    loadForecast();
}

void StationForecastTableViewController::loadForecast() {
    kit::ProgressHUD::show();
    // The table of the last answer stays, at its own height, until a new
    // answer replaces it: cut to the bare row it would lie under the rows
    // and the banner below it.
    if (rawModelData_.empty()) {
        modelDataRowHeight_ = kInitialRowHeight;
    }
    refusedModelIds_.clear();
    askForModels(net::CachePolicy::UseCacheIfFreshElseRevalidate);
}

void StationForecastTableViewController::askForModels(net::CachePolicy cachePolicy) {
    if (!spot_) {
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!operation_) {
        operation_ = KRAPIGetAvailableModelsRequest::initWithToken();
        operation_->setDelegate(
            std::static_pointer_cast<StationForecastTableViewController>(shared_from_this()),
            &StationForecastTableViewController::availableModelsRequestSucceeded,
            &StationForecastTableViewController::availableModelsRequestFailed);
        operation_->setManualRequest(true);
    }
    operation_->setCachePolicy(cachePolicy);
    SpotForecastRequests::aimModelsRequest(*operation_, *spot_, spotIsVirtual());
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation_);
}

void StationForecastTableViewController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    kit::ProgressHUD::dismiss();
    dropRequests();
}

void StationForecastTableViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    shrinkTableViewForAd();
    StationForecastScreenFrame::showBanner(*this);
}

void StationForecastTableViewController::done() {
    dismissViewController(true);
}

void StationForecastTableViewController::dropRequests() {
    if (operation_) {
        operation_->clearDelegate();
        operation_->cancel();
        operation_.reset();
    }
    if (operation1_) {
        operation1_->clearDelegate();
        operation1_->cancel();
        operation1_.reset();
    }
}

bool StationForecastTableViewController::spotIsVirtual() const {
    const auto type = static_cast<std::int64_t>(spot_->type());
    return type == 101 || type == -1;
}

void StationForecastTableViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

// ---- requests --------------------------------------------------------------------------

void StationForecastTableViewController::availableModelsRequestSucceeded(
    KRAPIGetAvailableModelsRequest& request) {
    if (request.isFailedReply()) {
        availableModelsRequestFailed();
        return;
    }
    request.copyModelNamesAndIds(availableModels_, availableModelIds_);
    showModelsAtSpot();
    if (availableModelIds_.empty() || !spot_) {
        fnd::Log::info("no forecast models for the spot");
        kit::ProgressHUD::dismiss();
        return;
    }
    const auto chosen =
        SpotForecastRequests::modelToShow(spot_->spotID(), availableModelIds_, refusedModelIds_);
    if (!chosen) {
        showEveryModelRefused();
        return;
    }
    if (!operation1_) {
        operation1_ = KRAPIGetModelDataBySpot::initWithToken();
        operation1_->setDelegate(
            std::static_pointer_cast<StationForecastTableViewController>(shared_from_this()),
            &StationForecastTableViewController::modelDataRequestSucceeded,
            &StationForecastTableViewController::modelDataRequestFailed);
    }
    const std::string& modelId = *chosen;
    selectedModelID_ = static_cast<std::int32_t>(std::strtol(modelId.c_str(), nullptr, 10));
    SpotForecastRequests::aimModelDataRequest(*operation1_, *spot_, spotIsVirtual(), modelId);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation1_);
}

// A spot that serves no model any more has no steps to show: the table of
// an earlier answer goes and the row says so. With models listed the
// settings button works even before (or without) their steps.
void StationForecastTableViewController::showModelsAtSpot() {
    using Models = StationForecastTableCell::ModelsAtSpot;
    modelsAtSpot_ = availableModelIds_.empty() ? Models::NoneListed : Models::Listed;
    if (!isViewLoaded()) {
        return;
    }
    const auto table = tableView();
    const auto cell =
        std::dynamic_pointer_cast<StationForecastTableCell>(table->cellForRowAtIndexPath({0, 0}));
    if (modelsAtSpot_ == Models::NoneListed && !rawModelData_.empty()) {
        if (cell) {
            cell->cleanupForecastTableCell();
        }
        rawModelData_.clear();
        modelDataRowHeight_ = kInitialRowHeight;
        table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
        return;
    }
    if (cell) {
        cell->setModelsAtSpot(modelsAtSpot_);
    }
}

void StationForecastTableViewController::availableModelsRequestFailed() {
    fnd::Log::info("availableModelRequestFailed");
    kit::ProgressHUD::dismiss();
    showLoadFailure();
}

void StationForecastTableViewController::modelDataRequestSucceeded(KRAPIGetModelDataBySpot& request) {
    if (request.isRefusal()) {
        fallBackFromRefusedModel(request.modelId().value_or(std::string()));
        return;
    }
    if (request.isFailedReply()) {
        modelDataRequestFailed();
        return;
    }
    hideLoadFailure();
    const auto table = tableView();
    if (const auto cell =
            std::dynamic_pointer_cast<StationForecastTableCell>(table->cellForRowAtIndexPath({0, 0}))) {
        cell->cleanupForecastTableCell();
    }
    const auto defaults = KRAPI::userDefaults();
    const bool advanced = defaults->integerForKey("modelViewParams") == 1;
    if (const auto& steps = request.modelDataArray()) {
        rawModelData_ = *steps;
        for (const auto& step : rawModelData_) {
            if (step->modelName()) {
                defaults->setObject("currentModelName", *step->modelName());
            }
        }
        // Measured afresh for each reply: a second reply while the screen stays
        // up must not add to the height the first one gave.
        modelDataRowHeight_ = SpotForecastRequests::rowHeight(rawModelData_, advanced);
        defaults->synchronize();
        table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    }
    kit::ProgressHUD::dismiss();
}

void StationForecastTableViewController::modelDataRequestFailed() {
    kit::ProgressHUD::dismiss();
    showLoadFailure();
}

// The server lists a model whose steps it then refuses: the list it gave
// (kept in the cache) may be out of date, so it is asked for afresh, and
// the model shown is the first it serves besides those refused meanwhile.
void StationForecastTableViewController::fallBackFromRefusedModel(const std::string& modelId) {
    fnd::Log::info(fnd::format("the steps of model %@ were refused; asking for the models again", modelId));
    refusedModelIds_.push_back(modelId);
    dropRequests();
    askForModels(net::CachePolicy::ReloadIgnoringCacheData);
}

// No model left that the server would give the steps of: no table stays
// under the message, since any would be titled with a model just refused.
void StationForecastTableViewController::showEveryModelRefused() {
    kit::ProgressHUD::dismiss();
    if (!rawModelData_.empty() && isViewLoaded()) {
        if (const auto cell = std::dynamic_pointer_cast<StationForecastTableCell>(
                tableView()->cellForRowAtIndexPath({0, 0}))) {
            cell->cleanupForecastTableCell();
        }
        rawModelData_.clear();
        modelDataRowHeight_ = kInitialRowHeight;
        tableView()->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    }
    showLoadFailure();
}

// Above the table's row, which keeps the steps of the last reply that came.
void StationForecastTableViewController::showLoadFailure() {
    if (!isViewLoaded()) {
        return;
    }
    std::weak_ptr<StationForecastTableViewController> weakSelf =
        std::static_pointer_cast<StationForecastTableViewController>(shared_from_this());
    KRLoadFailureView::showAboveRows(
        loadFailureView_, *tableView(),
        fnd::LocalizedStrings::localizedString("The forecast could not be loaded."), [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                // A request that has run is not sent again.
                self->dropRequests();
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
    return 1;
}

double StationForecastTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath&) {
    return modelDataRowHeight_;
}

double StationForecastTableViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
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
    if (!cell) {
        cell = StationForecastTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                       StationForecastTableCell::kReuseIdentifier);
    }
    cell->setFrame({});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setModelsAtSpot(modelsAtSpot_);
    cell->setTableCell(rawModelData_, view()->frame());
    return cell;
}
