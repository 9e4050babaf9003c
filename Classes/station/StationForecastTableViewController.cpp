#include "Classes/station/StationForecastTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/KRUtility.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/ForecastTableSettingsViewController.h"
#include "Classes/station/StationForecastTableCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

std::string forecastSpotIdText(std::uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(id));
    return text;
}

std::string forecastCoordinateText(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace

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
    if (!spot_) {
        spot_ = ForecastScreensHost::current()->currentSpot();
    }
    if (!spot_) {
        fnd::Log::info("Exception: no current spot");
    }
    setTitle(spot_ && spot_->name() ? *spot_->name() : std::string());

    std::weak_ptr<StationForecastTableViewController> weakSelf =
        std::static_pointer_cast<StationForecastTableViewController>(shared_from_this());
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "detailPage", [weakSelf](const fnd::Notification& notification) {
            if (const auto self = weakSelf.lock()) {
                self->receiveLocationNotification(notification);
            }
        });
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    const auto table = tableView();
    table->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    table->setSeparatorColor(gfx::Color::withWhite(41.0 / 255.0, 1));
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weakSelf](ui::BarButtonItem&) {
            if (const auto self = weakSelf.lock()) {
                self->done();
            }
        }));
    table->setContentInset({0, 0, 100, 0});
}

void StationForecastTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    shrinkTableViewForAd();
    const auto host = ForecastScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);

    kit::ProgressHUD::show();
    modelDataRowHeight_ = kInitialRowHeight;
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
    if (spotIsVirtual()) {
        operation_->setIsVirtual(1);
        operation_->setFavSpotId(forecastSpotIdText(spot_->favSpotID()));
    } else {
        operation_->setIsVirtual(0);
        operation_->setSpotId(forecastSpotIdText(spot_->spotID()));
    }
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
    const auto host = ForecastScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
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
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    double width = screen.size.width;
    if (KRUtility::adsShown() && fnd::Device::idiom() == fnd::DeviceIdiom::Tablet &&
        fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
        width -= 160;
    }
    table->setFrame({table->frame().origin.x, table->frame().origin.y, width, screen.size.height});
}

// ---- requests --------------------------------------------------------------------------

std::optional<std::string> StationForecastTableViewController::savedModelIdForSpot(std::uint64_t spotId) {
    const auto saved = KRAPI::userDefaults()->objectForKey("modelRequestParams");
    if (!saved || !saved->is_array()) {
        return std::nullopt;
    }
    const std::string wanted = forecastSpotIdText(spotId);
    for (const auto& pair : *saved) {
        if (!pair.is_array() || pair.size() < 2) {
            continue;
        }
        if (fnd::textValue(pair[0]).value_or("") == wanted) {
            return fnd::textValue(pair[1]);
        }
    }
    return std::nullopt;
}

void StationForecastTableViewController::availableModelsRequestSucceeded(
    KRAPIGetAvailableModelsRequest& request) {
    availableModels_.clear();
    availableModelIds_.clear();
    for (const auto& [id, name] :
         request.modelsArray().value_or(std::vector<KRAPIGetAvailableModelsRequest::ModelPair>{})) {
        availableModels_.push_back(name);
        availableModelIds_.push_back(id);
    }
    if (availableModelIds_.empty() || !spot_) {
        // Nothing to ask for: the table stays as it is.
        fnd::Log::info("no forecast models for the spot");
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!operation1_) {
        operation1_ = KRAPIGetModelDataBySpot::initWithToken();
        operation1_->setDelegate(
            std::static_pointer_cast<StationForecastTableViewController>(shared_from_this()),
            &StationForecastTableViewController::modelDataRequestSucceeded,
            &StationForecastTableViewController::modelDataRequestFailed);
    }
    const std::string modelId = savedModelIdForSpot(spot_->spotID()).value_or(availableModelIds_.front());
    operation1_->setModelId(modelId);
    selectedModelID_ = static_cast<std::int32_t>(std::strtol(modelId.c_str(), nullptr, 10));
    if (spotIsVirtual()) {
        if (spot_->spotID() != 0) {
            operation1_->setFavSpotId(spot_->favSpotID());
        } else {
            operation1_->setLat(forecastCoordinateText(spot_->coordinate().latitude));
            operation1_->setLon(forecastCoordinateText(spot_->coordinate().longitude));
        }
    } else {
        operation1_->setSpotId(forecastSpotIdText(spot_->spotID()));
    }
    operation1_->setManualRequest(true);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation1_);
}

void StationForecastTableViewController::availableModelsRequestFailed() {
    fnd::Log::info("availableModelRequestFailed");
    kit::ProgressHUD::dismiss();
}

void StationForecastTableViewController::modelDataRequestSucceeded(KRAPIGetModelDataBySpot& request) {
    const auto table = tableView();
    if (const auto cell =
            std::dynamic_pointer_cast<StationForecastTableCell>(table->cellForRowAtIndexPath({0, 0}))) {
        cell->cleanupForecastTableCell();
    }
    const auto defaults = KRAPI::userDefaults();
    const bool advanced = defaults->integerForKey("modelViewParams") == 1;
    if (const auto& steps = request.modelDataArray()) {
        rawModelData_ = *steps;
        bool windSpeed = false, windGust = false, cloudCover = false, temperature = false, pressure = false;
        bool waveHeight = false, waveDirection = false, wavePeriod = false, totalPrecip = false;
        for (const auto& step : rawModelData_) {
            if (step->modelName()) {
                defaults->setObject("currentModelName", *step->modelName());
            }
            windSpeed |= step->windSpeed().has_value();
            windGust |= step->windGust().has_value();
            cloudCover |= step->cloud_cover().has_value();
            temperature |= step->temperature().has_value();
            pressure |= step->pressure().has_value();
            waveHeight |= step->waveHeight().has_value();
            waveDirection |= step->waveDirection().has_value();
            wavePeriod |= step->wavePeriod().has_value();
            totalPrecip |= step->totalPrecip().has_value();
        }
        // Measured afresh for each reply: a second reply while the screen stays
        // up must not add to the height the first one gave.
        double height = kInitialRowHeight;
        height += windSpeed ? 110 : 0;
        height += waveDirection || waveHeight ? 60 : 0;
        height += wavePeriod ? 30 : 0;
        height += windGust ? 30 : 0;
        height += temperature ? 30 : 0;
        height += totalPrecip || cloudCover ? 30 : 0;
        if (advanced) {
            height += totalPrecip ? 60 : 0;
            height += cloudCover ? 30 : 0;
            height += pressure ? 30 : 0;
            height += 50;
        }
        modelDataRowHeight_ = height;
        defaults->synchronize();
        table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    }
    kit::ProgressHUD::dismiss();
}

void StationForecastTableViewController::modelDataRequestFailed() {
    kit::ProgressHUD::dismiss();
}

void StationForecastTableViewController::receiveLocationNotification(const fnd::Notification& notification) {
    if (notification.name != "detailPage" ||
        fnd::textValue(notification.object).value_or("") != "presentSettings") {
        return;
    }
    auto settings = ForecastTableSettingsViewController::init();
    settings->setModelID(selectedModelID_);
    settings->setAvailableModelIds(availableModelIds_);
    settings->setAvailableModels(availableModels_);
    settings->setSpotID(spot_ ? spot_->spotID() : 0);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(settings, true);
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
    cell->setTableCell(rawModelData_, view()->frame());
    return cell;
}
