#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/map/ForecastPictureArea.h"
#include "Classes/map/ForecastTimeStepTableViewController.h"
#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/MapForecastPictureLayer.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OverlayImage.h"
#include "Classes/server/ForecastMap.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRReplyStatus.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/UnitWords.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/kit/PopoverController.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/MapView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace {

constexpr const char* kForecastModelKey = "active_model_setting";
constexpr const char* kForecastParameterKey = "active_model_parameter_setting";
constexpr const char* kForecastTimeStepKey = "active_model_time_step_setting";
constexpr const char* kForecastTimeStepNotification = "ForecastModelTimeStep";
constexpr const char* kForecastStepPattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr const char* kForecastStepLabelPattern = "EEE d MMM h a z";
constexpr const char* kForecastDayPattern = "ddMMyyyy";
constexpr const char* kForecastCellIdentifier = "MyIdentifier";
constexpr std::int32_t kForecastBlendedModelId = -1;
constexpr std::int32_t kForecastBlendedStepHours = 3;
constexpr double kForecastSecondsPerHour = 3600;
// Models forecast days ahead, a few hundred steps at most; a list longer
// than this comes from runs that span years, and building it would hold
// the main thread for nothing.
constexpr std::int64_t kForecastMostTimeSteps = 2000;

constexpr int kForecastToolbarTag = 456;
constexpr double kForecastToolbarHeight = 50;
// A phone held sideways leaves the map little height between the legend
// and the banner: its toolbar and arrows are as low as the phone's own
// bars are then.
constexpr double kForecastCompactToolbarHeight = 32;
constexpr double kForecastMetaLabelWidth = 280;
constexpr double kForecastMetaLabelHeight = 44;
constexpr double kForecastMetaLabelRightMargin = 5;
constexpr double kForecastMetaLabelRise = 90;
constexpr double kForecastArrowSide = 44;
constexpr double kForecastDefaultNavigationBarHeight = 44;
// What the arrows and the bar's margins take of the toolbar's width: the
// time-step button gets the rest, so that a long step label never pushes
// the forward arrow off the bar.
constexpr double kForecastArrowsRoom = 2 * kForecastArrowSide + 50;
constexpr double kForecastChooserWidth = 320;
constexpr double kForecastChooserTabletHeight = 400;
constexpr double kForecastChooserLandscapeHeight = 100;
constexpr double kForecastChooserPortraitHeight = 250;
constexpr double kForecastMinimumTextScale = 0.5;

bool forecastToolbarIsCompact() {
    return !fnd::Device::isTablet() && fnd::Device::isLandscape(fnd::Device::statusBarOrientation());
}

double forecastToolbarHeight() {
    return forecastToolbarIsCompact() ? kForecastCompactToolbarHeight : kForecastToolbarHeight;
}

// The text form of a setting: numbers and texts alike; none when absent.
std::optional<std::string> forecastSettingText(const fnd::SettingsSuite& suite, const char* key) {
    const auto value = suite.objectForKey(key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

// The zone of the area's step texts; the device's when the name is unknown.
fnd::TimeZone forecastZone(const std::string& name) {
    if (auto zone = fnd::TimeZone::named(name)) {
        return *zone;
    }
    return fnd::TimeZone::device();
}

// Reads the server's step texts whatever the device's locale.
fnd::DateFormatter forecastStepParser(const fnd::TimeZone& zone) {
    return fnd::DateFormatter(kForecastStepPattern, zone, fnd::Locale("en_US_POSIX"));
}

std::int64_t forecastWholeHours(const fnd::DateFormatter& parser, const std::optional<std::string>& start,
                                const std::optional<std::string>& end) {
    const auto from = start ? parser.parse(*start) : std::nullopt;
    const auto to = end ? parser.parse(*end) : std::nullopt;
    if (!from || !to) {
        return 0;
    }
    return static_cast<std::int64_t>(std::trunc((*to - *from) / kForecastSecondsPerHour));
}

// The hours between a run's steps: 3 for the blended model, else the run's
// own step as a whole number. None for a step that is not a positive
// number of hours (the server writes -9999 for none).
std::optional<std::int32_t> forecastStepHours(const ModelRun& run, std::int32_t modelId) {
    if (modelId == kForecastBlendedModelId) {
        return kForecastBlendedStepHours;
    }
    const auto step = fnd::WholeNumber::towardZero(static_cast<double>(run.time_step()));
    if (!step || *step <= 0) {
        return std::nullopt;
    }
    return step;
}

void forecastPostTimeStep(std::int32_t index) {
    fnd::NotificationCenter::defaultCenter().post(kForecastTimeStepNotification, fnd::Value(index));
}

} // namespace

MapForecastPictureLayer::MapForecastPictureLayer(MapLayerHost& host) : host_(host) {}

// ---- the active model ---------------------------------------------------------------------

std::int32_t MapForecastPictureLayer::activeModelId(bool writeBack) {
    const auto defaults = host_.settings();
    auto id = static_cast<std::int32_t>(defaults->integerForKey(kForecastModelKey));
    if (id == 0) {
        id = kForecastBlendedModelId;
        if (writeBack) {
            defaults->setObject(kForecastModelKey, kForecastBlendedModelId);
        }
    }
    return host_.mode() == MapSearchViewController::kModeWindForecastCustom ? id : kForecastBlendedModelId;
}

std::shared_ptr<Model> MapForecastPictureLayer::activeModel(std::int32_t modelId) {
    const auto app = AppDelegate::sharedDelegate();
    const auto& modelSet = app ? app->currentModelSet() : nullptr;
    if (!modelSet) {
        return nullptr;
    }
    for (const auto& model : modelSet->models()) {
        if (model && model->model_id() == modelId) {
            return model;
        }
    }
    return nullptr;
}

std::vector<std::string> MapForecastPictureLayer::timeStepLabelsOfActiveModel() {
    const auto model = activeModel(activeModelId(false));
    if (!model) {
        return {};
    }
    const auto app = AppDelegate::sharedDelegate();
    const auto zone = app && app->currentModelSet() ? app->currentModelSet()->local_timezone() : std::nullopt;
    return calcTimeStepsFromModelRuns(model->model_runs(), zone.value_or(""), model->model_id());
}

// The steps are written in the zone of the area the map shows: moved or
// turned across zones, the map's list writes the stored step another way, and
// it is still the step shown.
std::int32_t MapForecastPictureLayer::storedTimeStepPosition() const {
    const auto stored = host_.settings()->stringForKey(kForecastTimeStepKey);
    if (!stored) {
        return -1;
    }
    const fnd::DateFormatter parser = forecastStepParser(fnd::TimeZone::utc());
    const std::optional<double> moment = parser.parse(*stored);
    for (std::size_t index = 0; index < validModelTimeSteps_.size(); ++index) {
        const std::string& step = validModelTimeSteps_[index];
        if (step == *stored || (moment && parser.parse(step) == moment)) {
            return static_cast<std::int32_t>(index);
        }
    }
    return -1;
}

// ---- time steps ------------------------------------------------------------------------------

std::vector<std::string>
MapForecastPictureLayer::calcTimeStepsFromModelRuns(const std::vector<std::shared_ptr<ModelRun>>& runs,
                                                    const std::string& timeZone, std::int32_t modelId) {
    validModelTimeSteps_.clear();
    validModelMetaLabels_.clear();
    std::vector<std::string> labels;
    // Whatever the runs give, the index stays inside the list.
    const fnd::ScopeGuard clampIndex([this] {
        const auto count = static_cast<std::int32_t>(validModelTimeSteps_.size());
        currentModelTimeStep_ = count == 0 ? 0 : std::clamp(currentModelTimeStep_, 0, count - 1);
    });
    if (runs.empty() || !runs.front() || !runs.back()) {
        return labels;
    }
    const fnd::TimeZone zone = forecastZone(timeZone);
    const fnd::DateFormatter parser = forecastStepParser(zone);
    const auto parsed = [&parser](const std::optional<std::string>& text) {
        return text ? parser.parse(*text) : std::nullopt;
    };
    const std::optional<double> first = parsed(runs.front()->start_time_local());
    const std::optional<double> last = parsed(runs.back()->end_time_local());
    if (!first || !last) {
        return labels;
    }
    const double start = first.value_or(0);
    const double end = last.value_or(0);
    // The blended model is stepped at 3 hours; any other at its first run's
    // step, whatever the later runs say.
    const std::optional<std::int32_t> stepHours = forecastStepHours(*runs.front(), modelId);
    const auto hours = static_cast<std::int64_t>(std::trunc((end - start) / kForecastSecondsPerHour));
    if (!stepHours || hours <= 0) {
        return labels;
    }
    const std::int32_t step = *stepHours;
    const std::int64_t count = hours / step;
    if (count > kForecastMostTimeSteps) {
        fnd::Log::info(
            fnd::format("The runs of model %d give %@ time steps; none are shown.", modelId, count));
        return labels;
    }

    const fnd::DateFormatter labelFormat(kForecastStepLabelPattern, zone);
    const fnd::DateFormatter dayFormat(kForecastDayPattern, zone, fnd::Locale("en_US_POSIX"));
    for (std::int64_t k = 0; k < count; ++k) {
        const double moment = start + static_cast<double>(k * step) * kForecastSecondsPerHour;
        labels.push_back(fnd::format("%@ (+%d hrs)", labelFormat.format(moment), static_cast<int>(k * step)));
        validModelTimeSteps_.push_back(parser.format(moment));
        validModelMetaLabels_.push_back(dayFormat.format(moment));
    }
    return labels;
}

std::string MapForecastPictureLayer::modelRunFromModelIndex(std::int32_t index) {
    const std::int32_t modelId = activeModelId(false);
    const auto app = AppDelegate::sharedDelegate();
    const auto modelSet = app ? app->currentModelSet() : nullptr;
    if (!modelSet) {
        return "";
    }
    const fnd::DateFormatter parser =
        forecastStepParser(forecastZone(modelSet->local_timezone().value_or("")));
    std::optional<std::string> lastExamined;
    std::int64_t remaining = index;
    for (const auto& model : modelSet->models()) {
        if (!model || model->model_id() != modelId) {
            continue;
        }
        for (const auto& run : model->model_runs()) {
            if (!run) {
                continue;
            }
            lastExamined = run->model_run_name().value_or("");
            const std::optional<std::int32_t> step = forecastStepHours(*run, modelId);
            const std::int64_t hours =
                forecastWholeHours(parser, run->start_time_local(), run->end_time_local());
            // One less than the run's step count: a run's last step is the
            // next run's first.
            const std::int64_t width = step ? hours / *step - 1 : -1;
            if (remaining > width) {
                remaining -= width;
                continue;
            }
            return *lastExamined;
        }
    }
    return lastExamined.value_or("");
}

// ---- the models of the area --------------------------------------------------------------------

void MapForecastPictureLayer::fetchModels() {
    const auto& map = host_.map();
    if (!map) {
        return;
    }
    const maps::CoordinateRegion region = map->region();
    const auto north =
        static_cast<float>(std::min(90.0, region.center.latitude + region.span.latitudeDelta / 2));
    const auto south =
        static_cast<float>(std::max(-90.0, region.center.latitude - region.span.latitudeDelta / 2));
    const auto east =
        static_cast<float>(std::min(180.0, region.center.longitude + region.span.longitudeDelta / 2));
    const auto west =
        static_cast<float>(std::max(-180.0, region.center.longitude - region.span.longitudeDelta / 2));
    // The map has moved on; the newer load places its own picture.
    modelReplies_.renew();
    struct Reply {
        std::shared_ptr<ModelSet> modelSet;
        std::string failure;
    };
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default),
        [north, east, south, west] {
            Reply reply;
            try {
                reply.modelSet = Tallomir::initWithKey(fnd::AppConfig::apiKey())
                                     ->getAvailableModelsByArea(north, east, south, west);
                const auto& status = reply.modelSet ? reply.modelSet->status() : nullptr;
                const std::int64_t code = status ? status->statusCode() : Tallomir::kNoReply;
                // Only an answer is the server's word on the area: no reply,
                // one that is not the server's or an error status (an
                // internal error, an expired session) leaves nothing to apply.
                if (!reply.modelSet || !KRReplyStatus::isAnswerCode(code)) {
                    const std::string message =
                        status && status->statusMessage() ? *status->statusMessage() : std::string();
                    reply.failure = !message.empty() ? message
                                    : status         ? fnd::format("status %@", code)
                                                     : std::string("no reply from the server");
                    reply.modelSet.reset();
                }
            } catch (const std::exception& exception) {
                reply.failure = exception.what();
                reply.modelSet.reset();
            }
            return reply;
        },
        [this](const Reply& reply) { applyAvailableModels(reply.modelSet, reply.failure); }, modelReplies_);
}

void MapForecastPictureLayer::applyAvailableModels(const std::shared_ptr<ModelSet>& modelSet,
                                                   const std::string& failure) {
    if (!MapSearchViewController::isForecastMode(host_.mode())) {
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!failure.empty()) {
        fnd::Log::info(fnd::format("EXCEPTION: %@", failure));
        showModelsFailure();
        return;
    }
    if (modelSet) {
        modelsFailed_ = false;
        hideLoadFailure();
        const auto app = AppDelegate::sharedDelegate();
        if (app) {
            app->setCurrentModelSet(modelSet);
        }
        if (modelSet->models().empty()) {
            // Nothing is forecast here: an earlier area's picture must not
            // stay over this one.
            if (chooserPopover_) {
                chooserPopover_->dismissPopoverAnimated(true);
            }
            removePictureOverlays();
            if (metaLabel_) {
                metaLabel_->setHidden(true);
            }
            kit::ProgressHUD::dismiss();
            return;
        }
        const std::int32_t modelId = activeModelId(true);
        host_.settings()->synchronize();
        if (const auto model = activeModel(modelId)) {
            if (app) {
                app->setCurrentModel(model);
            }
            applyActiveModel(*model, modelSet->local_timezone().value_or(""));
        }
        enableTimeStepArrows();
    }
    // The chooser lists the steps it was opened with: it closes when the
    // area's models give others, and stays open for the same steps (a turn
    // or a new banner moves the map under it).
    if (chooserPopover_ && timeStepLabelsOfActiveModel() != chooserSteps_) {
        chooserPopover_->dismissPopoverAnimated(true);
    }
    fetchPicture();
}

void MapForecastPictureLayer::applyActiveModel(const Model& model, const std::string& timeZone) {
    const auto& runs = model.model_runs();
    const std::string firstRunName =
        !runs.empty() && runs.front() ? runs.front()->model_run_name().value_or("") : std::string();
    if (metaLabel_) {
        metaLabel_->setText(fnd::format("%@ %@%@", model.model_name().value_or(""),
                                        fnd::TextCase::capitalizedWords(firstRunName), ""));
    }
    const std::vector<std::string> labels = calcTimeStepsFromModelRuns(runs, timeZone, model.model_id());
    if (labels.empty()) {
        currentModelTimeStep_ = 0;
        fnd::Log::info(fnd::format("error in getAvailableModels: %@",
                                   fnd::format("model %d gives no time steps", model.model_id())));
        return;
    }
    const std::int32_t position = storedTimeStepPosition();
    currentModelTimeStep_ = std::max(position, 0);
    // The list's own writing of the step, so that the picture and a point's
    // values are asked for as the list names it.
    const std::string& step = validModelTimeSteps_[static_cast<std::size_t>(currentModelTimeStep_)];
    if (host_.settings()->stringForKey(kForecastTimeStepKey) != step) {
        KRAPI::sharedKRAPI()->saveSettingsValue(step, kForecastTimeStepKey);
    }
    if (timeStepButton_) {
        timeStepButton_->setTitle(labels[static_cast<std::size_t>(currentModelTimeStep_)]);
    }
}

// ---- the picture -------------------------------------------------------------------------------

void MapForecastPictureLayer::fetchPicture() {
    const auto& map = host_.map();
    if (!map) {
        return;
    }
    if (modelsFailed_) {
        // Whatever step is stored may not be one of this area's.
        kit::ProgressHUD::dismiss();
        return;
    }
    const auto defaults = host_.settings();
    const std::string timeStep = defaults->stringForKey(kForecastTimeStepKey).value_or("");
    if (timeStep.empty()) {
        // No area's models have given a step yet: the server's picture for
        // no step is none the user chose, and an earlier area's must not
        // stay over this one.
        fnd::Log::info("No time step is known; the map asks for no forecast picture.");
        pictureReplies_.renew();
        removePictureOverlays();
        kit::ProgressHUD::dismiss();
        return;
    }
    const UnitWords units = UnitWords::fromSettings(*defaults);
    const float zoom = MapSearchViewController::zoomScaleToZoomLevelFractional(map->zoomScale());
    // Zoomed out, the visible map reaches past the world's edges: its corners
    // would wrap round the date line and squeeze the picture, or turn it
    // inside out.
    const ForecastPictureArea area =
        ForecastPictureArea::ofVisibleMap(map->visibleMapRect(), map->zoomScale());

    ForecastMap request;
    request.setCenterLat(area.center.latitude);
    request.setCenterLon(area.center.longitude);
    request.setZoom(static_cast<double>(zoom - 1));
    request.setWidth(area.width);
    request.setHeight(area.height);
    request.setModel_id(activeModelId(true));
    request.setDate(timeStep);

    if (!overlayImage_) {
        overlayImage_ = OverlayImage::init();
    }
    overlayImage_->setMidCoordinate(map->centerCoordinate());
    overlayImage_->setOverlayTopLeftCoordinate({area.north, area.west});
    overlayImage_->setOverlayTopRightCoordinate({area.north, area.east});
    overlayImage_->setOverlayBottomLeftCoordinate({area.south, area.west});

    std::string parameter = "1";
    if (host_.mode() != MapSearchViewController::kModeWindForecast) {
        if (auto stored = forecastSettingText(*defaults, kForecastParameterKey); stored && !stored->empty()) {
            parameter = std::move(*stored);
        }
    }
    // A picture of an earlier region or step would cover the newer one.
    pictureReplies_.renew();
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default),
        [request, parameter, units]() -> std::shared_ptr<gfx::Image> {
            try {
                auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
                client->setWindUnit(units.windSpeed);
                client->setTempUnit(units.temperature);
                client->setDistUnit(units.distance);
                return client->getForecastMap(request, parameter);
            } catch (const std::exception& exception) {
                fnd::Log::error(fnd::format("The forecast picture failed: %@", exception.what()));
                return nullptr;
            }
        },
        [this](std::shared_ptr<gfx::Image> picture) { placePicture(std::move(picture)); }, pictureReplies_);
    refreshLabelAndButton();
}

void MapForecastPictureLayer::removePictureOverlays() {
    if (const auto& map = host_.map()) {
        std::vector<std::shared_ptr<maps::Overlay>> gone;
        for (const auto& overlay : map->overlays()) {
            if (std::dynamic_pointer_cast<ImageMapOverlay>(overlay)) {
                gone.push_back(overlay);
            }
        }
        map->removeOverlays(gone);
    }
    mapOverlay_.reset();
    picture_.reset();
}

void MapForecastPictureLayer::placePicture(std::shared_ptr<gfx::Image> picture) {
    const auto& map = host_.map();
    if (!MapSearchViewController::isForecastMode(host_.mode()) || !map || !overlayImage_) {
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!picture) {
        fnd::Log::info("The forecast picture could not be loaded; the map shows none.");
        showLoadFailure();
        kit::ProgressHUD::dismiss();
        return;
    }
    hideLoadFailure();
    auto overlay = ImageMapOverlay::initWithOverlay(overlayImage_);
    removePictureOverlays();
    picture_ = std::move(picture);
    if (overlay) {
        map->addOverlay(overlay);
    }
    mapOverlay_ = std::move(overlay);
    // Under the message the label would name a model and run the area's
    // models, which did not come, may not hold.
    if (metaLabel_ && !showsLoadFailure()) {
        metaLabel_->setHidden(false);
    }
    kit::ProgressHUD::dismiss();
}

// ---- the message that the forecast could not be loaded -------------------------------------------

bool MapForecastPictureLayer::showsLoadFailure() const {
    return loadFailureView_ && loadFailureView_->superview();
}

// The area's models did not come: the steps of another area, and a picture
// drawn for one of them, do not stay under the message, and a tap drops no
// point, whose values would be asked for such a step.
void MapForecastPictureLayer::showModelsFailure() {
    modelsFailed_ = true;
    pictureReplies_.renew();
    if (chooserPopover_) {
        chooserPopover_->dismissPopoverAnimated(true);
    }
    if (timeStepButton_) {
        timeStepButton_->setTitle("");
    }
    enableTimeStepArrows();
    showLoadFailure();
    kit::ProgressHUD::dismiss();
}

// Over the map's top, below the legend, as a strip the map shows through;
// in the tap hint's place, as a tap can bring no forecast meanwhile. The
// picture goes: one of another place or step would pass for the answer.
void MapForecastPictureLayer::showLoadFailure() {
    const auto screenView = host_.loadedView();
    if (!screenView || !host_.map()) {
        return;
    }
    removePictureOverlays();
    if (!loadFailureView_) {
        loadFailureView_ = KRLoadFailureView::initWithFrame({});
        loadFailureView_->setBackgroundColor(gfx::Color::withWhite(0, 0.7));
    }
    host_.hideHelperInfoWindow(false);
    screenView->addSubview(loadFailureView_);
    placeLoadFailure();
    if (metaLabel_) {
        metaLabel_->setHidden(true);
    }
    std::weak_ptr<MapForecastPictureLayer> weakSelf = weak_from_this();
    loadFailureView_->showWithText(
        fnd::LocalizedStrings::localizedString("The forecast could not be loaded."), [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->hideLoadFailure();
                kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
                self->fetchModels();
            }
        });
}

void MapForecastPictureLayer::hideLoadFailure() {
    if (!showsLoadFailure()) {
        return;
    }
    loadFailureView_->hide();
    loadFailureView_->removeFromSuperview();
    host_.showHelperInfoWindow();
}

void MapForecastPictureLayer::placeLoadFailure() {
    const auto& map = host_.map();
    const auto screenView = host_.loadedView();
    if (!loadFailureView_ || !loadFailureView_->superview() || !map || !screenView) {
        return;
    }
    const gfx::Rect inMap{0, host_.mapTopUnderLegend(), map->bounds().width(),
                          KRLoadFailureView::kHeaderHeight};
    loadFailureView_->setFrame(map->convertRectToView(inMap, screenView.get()));
}

void MapForecastPictureLayer::refreshLabelAndButton() {
    const auto model = activeModel(activeModelId(false));
    if (!model || validModelMetaLabels_.empty()) {
        return;
    }
    const std::int32_t position = storedTimeStepPosition();
    if (metaLabel_) {
        metaLabel_->setText(fnd::format("%@ %@%@", model->model_name().value_or(""),
                                        fnd::TextCase::capitalizedWords(modelRunFromModelIndex(position)),
                                        validModelMetaLabels_.front()));
    }
    const std::vector<std::string> labels = timeStepLabelsOfActiveModel();
    if (timeStepButton_ && !labels.empty()) {
        const bool inList = position >= 0 && static_cast<std::size_t>(position) < labels.size();
        timeStepButton_->setTitle(labels[inList ? static_cast<std::size_t>(position) : 0]);
    }
}

// ---- the toolbar -------------------------------------------------------------------------------

std::unique_ptr<gfx::ImageContext> MapForecastPictureLayer::createContext() {
    const auto side =
        std::trunc(static_cast<float>(fnd::Device::scale()) * static_cast<float>(kForecastArrowSide));
    return std::make_unique<gfx::ImageContext>(gfx::Size(side, side), 1.0);
}

std::shared_ptr<gfx::Image> MapForecastPictureLayer::createBackArrowImageRef() {
    const auto canvas = createContext();
    const double scale = fnd::Device::scale();
    const double side = canvas->size().height;
    // The corners are given with the origin at the bottom left, as the
    // bitmap's own coordinates run; the canvas counts from the top.
    const auto corner = [scale, side](double x, double y) { return gfx::Point(x * scale, side - y * scale); };
    gfx::DrawingContext& context = canvas->context();
    context.setFillColor(gfx::Color::whiteColor());
    context.beginPath();
    context.moveTo(corner(3, 21));
    context.lineTo(corner(29, 6.5));
    context.lineTo(corner(29, 36));
    context.closePath();
    context.fillPath();
    const auto image = canvas->makeImage();
    return image ? image->withScale(scale) : nullptr;
}

void MapForecastPictureLayer::createToolbar() {
    const auto& map = host_.map();
    const auto screenView = host_.loadedView();
    if (!toolbar_ && map && screenView) {
        const gfx::Rect mapFrame = map->frame();
        const double navigationBarHeight =
            host_.navigationBarHeight().value_or(kForecastDefaultNavigationBarHeight);
        toolbar_ = fnd::make<ui::Toolbar>(
            gfx::Rect(0, mapFrame.maxY() - navigationBarHeight - forecastToolbarHeight(), mapFrame.width(),
                      forecastToolbarHeight()));
        toolbar_->setTag(kForecastToolbarTag);
        toolbar_->setBarStyle(ui::BarStyle::Black);
        toolbar_->setTranslucent(false);
        // White items on the black bar: the dark style tints its items
        // white, where a bar tint here would paint the bar itself.
        toolbar_->setAlpha(1);

        metaLabel_ = fnd::make<ui::Label>(metaLabelFrame(mapFrame));
        metaLabel_->setBackgroundColor(gfx::Color::clearColor());
        metaLabel_->setNumberOfLines(1);
        metaLabel_->setFont(gfx::Font::boldSystemFont(12));
        metaLabel_->setTextColor(gfx::Color::blackColor());
        metaLabel_->setTextAlignment(gfx::TextAlignment::Right);
        metaLabel_->setHidden(true);
        // On the map, under its markers and callouts: a callout opened over
        // the label's corner covers the label, never the label the callout's
        // texts and buttons.
        map->insertSubview(metaLabel_, 0);

        const auto arrow = createBackArrowImageRef();
        const auto arrowButton = [this](std::shared_ptr<const gfx::Image> image,
                                        void (MapForecastPictureLayer::*action)(), const char* name) {
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame({0, 0, kForecastArrowSide, kForecastArrowSide});
            button->setBackgroundImage(std::move(image), ui::ControlState::Normal);
            button->setAccessibilityLabel(name);
            button->addTarget(shared_from_this(), action, ui::ControlEvent::TouchUpInside);
            auto item = ui::BarButtonItem::withCustomView(button);
            item->setAccessibilityLabel(name);
            return item;
        };
        backButton_ = arrowButton(arrow, &MapForecastPictureLayer::decrementTimeStep, "forecast_back");
        forwardButton_ = arrowButton(arrow ? arrow->rotatedByDegrees(180) : nullptr,
                                    &MapForecastPictureLayer::incrementTimeStep, "forecast_forward");
        timeStepButton_ = ui::BarButtonItem::withTitle("", ui::BarButtonItemStyle::Bordered);
        timeStepButton_->setTarget(shared_from_this(), &MapForecastPictureLayer::showAvailableTimeSteps);
        timeStepButton_->setAccessibilityLabel("forecast_time_step");
        timeStepButton_->setWidth(std::max(kForecastArrowSide, mapFrame.width() - kForecastArrowsRoom));
        toolbar_->setItems({backButton_, ui::BarButtonItem::flexibleSpace(), timeStepButton_,
                                    ui::BarButtonItem::flexibleSpace(), forwardButton_},
                                   false);
        screenView->addSubview(toolbar_);
    }
    enableTimeStepArrows();
}

void MapForecastPictureLayer::enableTimeStepArrows() {
    const auto count = static_cast<std::int32_t>(validModelTimeSteps_.size());
    const auto enable = [](const std::shared_ptr<ui::BarButtonItem>& item, bool enabled) {
        if (!item) {
            return;
        }
        item->setEnabled(enabled);
        if (const auto button = std::dynamic_pointer_cast<ui::Control>(item->customView())) {
            button->setEnabled(enabled);
        }
    };
    enable(forwardButton_, !modelsFailed_ && currentModelTimeStep_ + 1 != count);
    enable(backButton_, !modelsFailed_ && currentModelTimeStep_ != 0);
    if (timeStepButton_) {
        timeStepButton_->setEnabled(!modelsFailed_);
    }
}

void MapForecastPictureLayer::dismissChooser() {
    if (chooserPopover_) {
        chooserPopover_->dismissPopoverAnimated(false);
        chooserPopover_.reset();
    }
}

void MapForecastPictureLayer::removeToolbar() {
    modelsFailed_ = false;
    hideLoadFailure();
    dismissChooser();
    if (toolbar_) {
        toolbar_->removeFromSuperview();
        toolbar_.reset();
    }
    if (metaLabel_) {
        metaLabel_->removeFromSuperview();
        metaLabel_.reset();
    }
    backButton_.reset();
    forwardButton_.reset();
    timeStepButton_.reset();
}

void MapForecastPictureLayer::adjustToolbarAndMetaLabel() {
    placeLoadFailure();
    const auto& map = host_.map();
    if (!toolbar_ || !map) {
        return;
    }
    const gfx::Rect mapFrame = map->frame();
    const double height = forecastToolbarHeight();
    const double arrowSide = std::min(kForecastArrowSide, height);
    for (const auto& arrow : {backButton_, forwardButton_}) {
        if (const auto view = arrow ? arrow->customView() : nullptr) {
            view->setFrame({0, 0, arrowSide, arrowSide});
        }
    }
    toolbar_->setFrame({0, mapFrame.maxY() - height, mapFrame.width(), height});
    toolbar_->setNeedsLayout();
    if (timeStepButton_) {
        timeStepButton_->setWidth(std::max(kForecastArrowSide, mapFrame.width() - kForecastArrowsRoom));
    }
    if (metaLabel_) {
        metaLabel_->setFrame(metaLabelFrame(mapFrame));
    }
    // An open chooser follows its button to where the turn put it.
    if (chooserPopover_ && chooserPopover_->isPopoverVisible()) {
        presentChooser(false);
    }
}

// In the map's coordinates: its right end above the toolbar's, its text just
// clear of the bar however tall the bar is.
gfx::Rect MapForecastPictureLayer::metaLabelFrame(const gfx::Rect& mapFrame) const {
    const double toolbarTop = toolbar_ ? toolbar_->frame().minY() : mapFrame.maxY() - forecastToolbarHeight();
    return {mapFrame.width() - kForecastMetaLabelWidth - kForecastMetaLabelRightMargin,
            toolbarTop - mapFrame.minY() + kForecastToolbarHeight - kForecastMetaLabelRise,
            kForecastMetaLabelWidth, kForecastMetaLabelHeight};
}

// ---- stepping ------------------------------------------------------------------------------------

void MapForecastPictureLayer::decrementTimeStep() {
    if (currentModelTimeStep_ <= 0) {
        return;
    }
    kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
    --currentModelTimeStep_;
    forecastPostTimeStep(currentModelTimeStep_);
}

void MapForecastPictureLayer::incrementTimeStep() {
    const auto count = static_cast<std::int32_t>(validModelTimeSteps_.size());
    if (currentModelTimeStep_ >= count - 1) {
        return;
    }
    kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
    ++currentModelTimeStep_;
    forecastPostTimeStep(currentModelTimeStep_);
}

// ---- the chooser ---------------------------------------------------------------------------------

void MapForecastPictureLayer::showAvailableTimeSteps([[maybe_unused]] ui::BarButtonItem& sender) {
    if (!toolbar_) {
        return;
    }
    if (chooserPopover_) {
        chooserPopover_->dismissPopoverAnimated(false);
    }
    auto chooser =
        fnd::make<ForecastTimeStepTableViewController>(weak_from_this());
    chooserPopover_ = fnd::make<kit::PopoverController>(chooser);
    chooserPopover_->setCornerRadius(5);
    chooserPopover_->setTitle("Available Time Steps");
    chooserPopover_->setTintColor(gfx::Color::blackColor());
    chooserPopover_->setGradient(true);
    chooserSteps_ = timeStepLabelsOfActiveModel();
    presentChooser(true);
}

// Sized for the device as it is held now, pointing down at the time-step
// button from the toolbar's top edge, over the map, leaving the button's
// title in view.
void MapForecastPictureLayer::presentChooser(bool animated) {
    double height = kForecastChooserPortraitHeight;
    if (fnd::Device::isTablet()) {
        height = kForecastChooserTabletHeight;
    } else if (fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
        height = kForecastChooserLandscapeHeight;
    }
    chooserPopover_->setPopoverContentSize({kForecastChooserWidth, height});
    gfx::Point point{toolbar_->bounds().midX(), toolbar_->bounds().minY()};
    const auto& items = toolbar_->items();
    toolbar_->layoutIfNeeded();
    const auto& views = toolbar_->itemViews();
    for (std::size_t index = 0; index < items.size() && index < views.size(); ++index) {
        if (items[index] == timeStepButton_ && views[index]) {
            point.x = views[index]->frame().midX();
        }
    }
    chooserPopover_->presentPopoverFromPoint(point, toolbar_, animated);
}

long MapForecastPictureLayer::numberOfSectionsInTableView([[maybe_unused]] ui::TableView& tableView) {
    return 1;
}

long MapForecastPictureLayer::tableViewNumberOfRowsInSection([[maybe_unused]] ui::TableView& tableView,
                                                             [[maybe_unused]] long section) {
    return static_cast<long>(timeStepLabelsOfActiveModel().size());
}

std::shared_ptr<ui::TableViewCell>
MapForecastPictureLayer::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kForecastCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kForecastCellIdentifier);
        // A step's label with its zone is wider than the chooser on a phone;
        // it shrinks rather than lose the hours.
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
        cell->textLabel()->setMinimumScaleFactor(kForecastMinimumTextScale);
    }
    const std::vector<std::string> labels = timeStepLabelsOfActiveModel();
    const bool inList = indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < labels.size();
    cell->textLabel()->setText(inList ? labels[static_cast<std::size_t>(indexPath.row)] : std::string());
    return cell;
}

void MapForecastPictureLayer::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    if (tableView.tag() == ForecastTimeStepTableViewController::kTableTag) {
        currentModelTimeStep_ = static_cast<std::int32_t>(indexPath.row);
        forecastPostTimeStep(currentModelTimeStep_);
        if (chooserPopover_) {
            chooserPopover_->dismissPopoverAnimated(true);
        }
    }
    if (const auto selected = tableView.indexPathForSelectedRow()) {
        tableView.deselectRowAtIndexPath(*selected, true);
    }
}
