// The forecast map: the models of the visible area, the time steps of the
// active model, the server's picture over the map, and the toolbar and
// chooser that step through the time steps.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>

#include "Classes/map/ForecastTimeStepTableViewController.h"
#include "Classes/map/ImageMapOverlay.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OverlayImage.h"
#include "Classes/server/ForecastMap.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/kit/PopoverController.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/MapGeometry.h"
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

// Loads the forecast models for the visible region, turns the active model's runs into a list of
// time steps, and lays the server's picture for the chosen step over the map. A region load ends
// in applyAvailableModels, which fixes the model and step and then asks for the picture;
// placeForecastMap puts that on the map. Both fetches run on a background queue and reply on the
// main loop, each carrying a generation number so that a late reply is dropped. The arrows and the
// chooser change the current index and post it as a notification.
constexpr const char* kForecastModelKey = "active_model_setting";
constexpr const char* kForecastParameterKey = "active_model_parameter_setting";
constexpr const char* kForecastTimeStepKey = "active_model_time_step_setting";
constexpr const char* kForecastTimeStepNotification = "ForecastModelTimeStep";
// Steps are both parsed and written with this pattern. The written text is also what gets stored
// as the chosen step and searched for again, so changing the pattern makes stored choices
// unfindable until a new one is saved.
constexpr const char* kForecastStepPattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr const char* kForecastStepLabelPattern = "EEE d MMM h a z";
constexpr const char* kForecastDayPattern = "ddMMyyyy";
constexpr const char* kForecastCellIdentifier = "MyIdentifier";
// Stands for the blended model wherever a model id is expected: in the settings, in the lookup
// over the model set and in the picture request.
constexpr std::int32_t kForecastBlendedModelId = -1;
constexpr std::int32_t kForecastBlendedStepHours = 3;
constexpr double kForecastSecondsPerHour = 3600;
// Models forecast days ahead, a few hundred steps at most; a list longer
// than this comes from runs that span years, and building it would hold
// the main thread for nothing.
constexpr std::int64_t kForecastMostTimeSteps = 2000;

constexpr int kForecastToolbarTag = 456;
constexpr double kForecastToolbarHeight = 50;
constexpr double kForecastMetaLabelWidth = 280;
constexpr double kForecastMetaLabelHeight = 44;
constexpr double kForecastMetaLabelRightMargin = 5;
// Measured up from the toolbar's bottom edge, not its top. With the bottom at 556 the label starts
// at 466 and, being 44 high, ends at 510.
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

// Model and picture fetches still away, for tests that wait for them.
std::atomic<int> forecastFetchesAway{0};

// Counts one fetch until the last copy of the token goes: after its reply
// has been handled, or when the main loop drops the reply unrun.
std::shared_ptr<int> forecastFetchToken() {
    // Counted before the work is queued, so a test that looks right after starting a fetch already
    // sees it. The worker's closure and the main-loop closure each hold a copy of the token, and
    // the count falls when the last copy is destroyed, whichever thread that happens on.
    ++forecastFetchesAway;
    return std::shared_ptr<int>(new int(0), [](int* token) {
        delete token;
        --forecastFetchesAway;
    });
}

// The text form of a setting: numbers and texts alike; none when absent.
std::optional<std::string> forecastSettingText(const fnd::SettingsSuite& suite, const char* key) {
    const auto value = suite.objectForKey(key);
    // Settings may be held as a number or as text; callers compare the text form, so 1 and "1"
    // select the same thing.
    return value ? fnd::textValue(*value) : std::nullopt;
}

struct ForecastUnits {
    std::string wind;
    std::string temperature;
    std::string distance;
};

// Maps the stored unit codes to the words given to the server client. A missing or unknown code
// falls to the last choice of each kind: mph, f and mi.
ForecastUnits forecastUnits(const fnd::SettingsSuite& suite) {
    const auto wind = forecastSettingText(suite, "units_wind_speed").value_or("");
    const auto temperature = forecastSettingText(suite, "units_temperature").value_or("");
    const auto distance = forecastSettingText(suite, "units_distance").value_or("");
    return {wind == "0"   ? "kph"
            : wind == "1" ? "kts"
            : wind == "2" ? "mps"
                          : "mph",
            temperature == "0" ? "c" : "f", distance == "0" ? "km" : "mi"};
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
    // The zone matters as well as the locale: the same formatter writes the step texts back, and
    // they have to come out in the area's own zone.
    return fnd::DateFormatter(kForecastStepPattern, zone, fnd::Locale("en_US_POSIX"));
}

// Whole hours between two step texts, cut toward zero: 5 hours 59 minutes gives 5. A missing or
// unreadable text gives 0, and an end before the start gives a negative number, so callers must
// not assume a positive result.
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
    // The fraction is cut before the sign test, so a step of 1.5 becomes 1 while 0.5 becomes 0 and
    // counts as no step. Callers divide by the result, so zero must not get through.
    const auto step = fnd::WholeNumber::towardZero(static_cast<double>(run.time_step()));
    if (!step || *step <= 0) {
        return std::nullopt;
    }
    return step;
}

// The index travels as the notification's value. Callers set _currentModelTimeStep first, so an
// observer that reads the field sees the same number.
void forecastPostTimeStep(std::int32_t index) {
    fnd::NotificationCenter::defaultCenter().post(kForecastTimeStepNotification, fnd::Value(index));
}

} // namespace

int MapSearchViewController::forecastFetchesInFlight() {
    return forecastFetchesAway.load();
}

// ---- the active model ---------------------------------------------------------------------

std::int32_t MapSearchViewController::activeModelId(bool writeBack) {
    // The stored id counts only in the custom forecast mode; in the other modes the answer is the
    // blended model, and the stored choice is left alone for a later return to the custom mode.
    const auto defaults = suite();
    auto id = static_cast<std::int32_t>(defaults->integerForKey(kForecastModelKey));
    // Zero means that no model was chosen. With writeBack the blended id is then stored whatever
    // the mode, so that readers of the setting find a usable id; label refreshes pass false and
    // leave the settings untouched.
    if (id == 0) {
        id = kForecastBlendedModelId;
        if (writeBack) {
            defaults->setObject(kForecastModelKey, kForecastBlendedModelId);
        }
    }
    return mode_ == kModeWindForecastCustom ? id : kForecastBlendedModelId;
}

// Looks the id up in the app's current model set. Null means that there is no app delegate, no set
// yet, or no such model in this area, and callers have to handle all three alike.
std::shared_ptr<Model> MapSearchViewController::activeModel(std::int32_t modelId) const {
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

// Despite reading like a plain getter, this rebuilds _validModelTimeSteps and
// _validModelMetaLabels and may clamp _currentModelTimeStep, because it goes through
// calcTimeStepsFromModelRuns. Don't hold references into those lists across a call.
std::vector<std::string> MapSearchViewController::timeStepLabelsOfActiveModel() {
    const auto model = activeModel(activeModelId(false));
    if (!model) {
        return {};
    }
    const auto app = AppDelegate::sharedDelegate();
    const auto zone = app && app->currentModelSet() ? app->currentModelSet()->local_timezone() : std::nullopt;
    return calcTimeStepsFromModelRuns(model->model_runs(), zone.value_or(""), model->model_id());
}

// Finds the stored step by its text in the list as last built, so the list has to be rebuilt first
// when the model or area changes. Gives -1 both when nothing is stored and when the stored step is
// no longer offered.
std::int32_t MapSearchViewController::storedTimeStepPosition() const {
    const auto stored = suite()->stringForKey(kForecastTimeStepKey);
    if (!stored) {
        return -1;
    }
    const auto found = std::find(_validModelTimeSteps.begin(), _validModelTimeSteps.end(), *stored);
    return found == _validModelTimeSteps.end()
               ? -1
               : static_cast<std::int32_t>(std::distance(_validModelTimeSteps.begin(), found));
}

// ---- time steps ------------------------------------------------------------------------------

std::vector<std::string>
MapSearchViewController::calcTimeStepsFromModelRuns(const std::vector<std::shared_ptr<ModelRun>>& runs,
                                                    const std::string& timeZone, std::int32_t modelId) {
    // The member lists are emptied before any check, so a failed calculation leaves no steps of
    // the previous model behind. The returned labels and both member lists grow together in the
    // loop below and share one index.
    _validModelTimeSteps.clear();
    _validModelMetaLabels.clear();
    std::vector<std::string> labels;
    // Whatever the runs give, the index stays inside the list.
    const fnd::ScopeGuard clampIndex([this] {
        // Runs at each return, the early ones included. An index of 12 over a new list of 8 steps
        // becomes 7, and over an empty list it becomes 0.
        const auto count = static_cast<std::int32_t>(_validModelTimeSteps.size());
        _currentModelTimeStep = count == 0 ? 0 : std::clamp(_currentModelTimeStep, 0, count - 1);
    });
    // The span is taken from the first run's start to the last run's end, so just those two have
    // to exist; the code relies on the runs being in time order.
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
    // Cut to whole hours, so a span of less than one hour, or an end before the start, yields no
    // steps.
    const auto hours = static_cast<std::int64_t>(std::trunc((end - start) / kForecastSecondsPerHour));
    if (!stepHours || hours <= 0) {
        return labels;
    }
    const std::int32_t step = *stepHours;
    // Whole division drops a remainder, and the end itself is not a step: 25 hours at a step of 3
    // give 8 steps, from +0 to +21.
    const std::int64_t count = hours / step;
    if (count > kForecastMostTimeSteps) {
        fnd::Log::info(
            fnd::format("The runs of model %d give %@ time steps; none are shown.", modelId, count));
        return labels;
    }

    // The visible label keeps the formatter's default locale, while the step and day texts are
    // fixed to en_US_POSIX so that they don't vary with the device.
    const fnd::DateFormatter labelFormat(kForecastStepLabelPattern, zone);
    const fnd::DateFormatter dayFormat(kForecastDayPattern, zone, fnd::Locale("en_US_POSIX"));
    for (std::int64_t k = 0; k < count; ++k) {
        // Each moment is computed from the start rather than added to the previous one, so
        // rounding can't build up. With a step of 3 and k = 4 the moment is 12 hours on, and the
        // label ends in "(+12 hrs)".
        const double moment = start + static_cast<double>(k * step) * kForecastSecondsPerHour;
        labels.push_back(fnd::format("%@ (+%d hrs)", labelFormat.format(moment), static_cast<int>(k * step)));
        // Written by the same formatter that read the run's start, so storedTimeStepPosition can
        // match a stored step by comparing texts.
        _validModelTimeSteps.push_back(parser.format(moment));
        _validModelMetaLabels.push_back(dayFormat.format(moment));
    }
    return labels;
}

// Finds which run a step index belongs to by walking the active model's runs and taking each run's
// width off the index. Two runs of 24 hours at 3-hour steps have a width of 7 each: index 7 stays
// in the first run, and index 8 leaves 1 and lands in the second.
std::string MapSearchViewController::modelRunFromModelIndex(std::int32_t index) {
    const std::int32_t modelId = activeModelId(false);
    const auto app = AppDelegate::sharedDelegate();
    const auto modelSet = app ? app->currentModelSet() : nullptr;
    if (!modelSet) {
        return "";
    }
    const fnd::DateFormatter parser =
        forecastStepParser(forecastZone(modelSet->local_timezone().value_or("")));
    // Remembers the latest run looked at, so an index beyond the last run still gets that run's
    // name. It stays empty when the model is not in the set or has no runs, and the result is then
    // an empty text.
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

void MapSearchViewController::getAvailableModels() {
    // Without a map there is no region to ask about. The region is read here, before the work is
    // queued, so the worker never touches the map view.
    if (!mapView_) {
        return;
    }
    // Half the span on either side of the centre, cut to valid degrees: a centre latitude of 80
    // with a span of 30 gives 95, cut to 90, for the north and 65 for the south.
    const maps::CoordinateRegion region = mapView_->region();
    const auto north =
        static_cast<float>(std::min(90.0, region.center.latitude + region.span.latitudeDelta / 2));
    const auto south =
        static_cast<float>(std::max(-90.0, region.center.latitude - region.span.latitudeDelta / 2));
    const auto east =
        static_cast<float>(std::min(180.0, region.center.longitude + region.span.longitudeDelta / 2));
    const auto west =
        static_cast<float>(std::max(-180.0, region.center.longitude - region.span.longitudeDelta / 2));
    // Raising the number makes the replies of earlier loads stale at once. The worker carries its
    // own copy, which applyAvailableModels compares with the field.
    const std::uint64_t generation = ++forecastModelsGeneration_;
    // A weak pointer, so that a slow request doesn't keep a closed screen alive; the reply is
    // simply dropped when the screen has gone.
    const std::weak_ptr<MapSearchViewController> weak = self();
    auto token = forecastFetchToken();
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default)
        .async([weak, generation, north, east, south, west, token] {
            std::shared_ptr<ModelSet> modelSet;
            std::string failure;
            try {
                modelSet = Tallomir::initWithKey(fnd::AppConfig::apiKey())
                               ->getAvailableModelsByArea(north, east, south, west);
                const auto& status = modelSet ? modelSet->status() : nullptr;
                // A set without a status is treated as no reply, so a half-filled answer is never
                // applied.
                const std::int64_t code = status ? status->statusCode() : Tallomir::kNoReply;
                // No reply, or one that is not the server's: nothing to
                // apply. An error status is the server's word on the area.
                if (!modelSet || code == Tallomir::kNoReply || code == Tallomir::kBadReply) {
                    failure = status && status->statusMessage() ? *status->statusMessage()
                                                                : std::string("no reply from the server");
                    modelSet.reset();
                }
            } catch (const std::exception& exception) {
                // An exception must not leave the worker's closure. It becomes a failure text, and
                // the reply is still posted, so the screen gets to finish the load.
                failure = exception.what();
                modelSet.reset();
            }
            // The screen, its views and the app's current model set are changed on the main loop,
            // not on the worker. The token goes along, so the fetch counts as away until this
            // closure has been run or dropped.
            fnd::MainLoop::main().post([weak, generation, modelSet, failure, token] {
                if (const auto screen = weak.lock()) {
                    screen->applyAvailableModels(generation, modelSet, failure);
                }
            });
        });
}

// Decides what a models reply does to the screen. The order of the checks matters: a stale reply
// returns without touching the progress display, which now belongs to the newer load, while a
// reply that arrives after leaving the forecast modes takes it down.
void MapSearchViewController::applyAvailableModels(std::uint64_t generation,
                                                   const std::shared_ptr<ModelSet>& modelSet,
                                                   const std::string& failure) {
    if (generation != forecastModelsGeneration_) {
        // The map has moved on; the newer load places its own picture.
        fnd::Log::debug("The models of an earlier region arrived late and are dropped.");
        return;
    }
    if (!isForecastMode(mode_)) {
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!failure.empty()) {
        // A failed load doesn't stop here: the code goes on to request a picture with the settings
        // as they are, and that request's reply takes the progress display down.
        fnd::Log::info(fnd::format("EXCEPTION: %@", failure));
    } else if (modelSet) {
        const auto app = AppDelegate::sharedDelegate();
        if (app) {
            // Has to come before activeModel, which searches the app's current set rather than the
            // one passed in; otherwise the model would be looked up in the earlier area.
            app->setCurrentModelSet(modelSet);
        }
        if (modelSet->models().empty()) {
            // Nothing is forecast here: an earlier area's picture must not
            // stay over this one.
            if (_popoverControllerTime) {
                _popoverControllerTime->dismissPopoverAnimated(true);
            }
            removeForecastMapOverlays();
            if (_metaLabel) {
                _metaLabel->setHidden(true);
            }
            kit::ProgressHUD::dismiss();
            return;
        }
        // Asks for write-back, so that a first use leaves the blended id in the settings before
        // they are synchronized.
        const std::int32_t modelId = activeModelId(true);
        suite()->synchronize();
        // The active model may be missing from this area's set. The current model, the step list
        // and the label then stay as they were, and the picture is still requested for the active
        // id.
        if (const auto model = activeModel(modelId)) {
            if (app) {
                app->setCurrentModel(model);
            }
            applyActiveModel(*model, modelSet->local_timezone().value_or(""));
        }
    }
    if (_popoverControllerTime) {
        _popoverControllerTime->dismissPopoverAnimated(true);
    }
    // Comes last because the request takes its date from the stored step, which applyActiveModel
    // may just have replaced.
    addForecastMapToView();
}

// Rebuilds the steps for a newly loaded model and settles which one is current. A model without
// steps keeps the button's earlier title and leaves the stored step alone.
void MapSearchViewController::applyActiveModel(const Model& model, const std::string& timeZone) {
    const auto& runs = model.model_runs();
    const std::string firstRunName =
        !runs.empty() && runs.front() ? runs.front()->model_run_name().value_or("") : std::string();
    // The last part of the text is left empty here; refreshForecastLabelAndButton later fills that
    // place with the day text, once steps exist.
    if (_metaLabel) {
        _metaLabel->setText(fnd::format("%@ %@%@", model.model_name().value_or(""),
                                        fnd::TextCase::capitalizedWords(firstRunName), ""));
    }
    const std::vector<std::string> labels = calcTimeStepsFromModelRuns(runs, timeZone, model.model_id());
    if (labels.empty()) {
        _currentModelTimeStep = 0;
        fnd::Log::info(fnd::format("error in getAvailableModels: %@",
                                   fnd::format("model %d gives no time steps", model.model_id())));
        return;
    }
    // The choice is kept by its text, not its index, because newer runs shift the positions: a
    // step that was at index 4 is at index 2 when the new list begins two steps later.
    const std::int32_t position = storedTimeStepPosition();
    if (position >= 0) {
        _currentModelTimeStep = position;
    } else {
        // The stored step is absent or not offered by these runs, so the first step is saved in
        // its place. The list is known to be non-empty here because it has as many entries as
        // labels.
        KRAPI::sharedKRAPI()->saveSettingsValue(_validModelTimeSteps.front(), kForecastTimeStepKey);
        _currentModelTimeStep = 0;
    }
    if (_timeStepButton) {
        // The index is in range: it is either 0 or a position found in _validModelTimeSteps, which
        // has the same length as labels.
        _timeStepButton->setTitle(labels[static_cast<std::size_t>(_currentModelTimeStep)]);
    }
}

// ---- the picture -------------------------------------------------------------------------------

void MapSearchViewController::addForecastMapToView() {
    // Builds the request from the map as it stands now, notes where the picture will lie, and
    // leaves the fetching to the worker. The result arrives in placeForecastMap, so the map is
    // unchanged when this returns.
    if (!mapView_) {
        return;
    }
    const auto defaults = suite();
    const ForecastUnits units = forecastUnits(*defaults);
    const maps::Coordinate center = mapView_->centerCoordinate();
    const gfx::Rect frame = mapView_->frame();
    const float zoom = zoomScaleToZoomLevelFractional(mapView_->zoomScale());

    ForecastMap request;
    request.setCenterLat(center.latitude);
    request.setCenterLon(center.longitude);
    request.setZoom(static_cast<double>(zoom - 1));
    request.setWidth(frame.width());
    request.setHeight(frame.height());
    request.setModel_id(activeModelId(true));
    // With no stored step the date is sent as an empty text.
    request.setDate(defaults->stringForKey(kForecastTimeStepKey).value_or(""));

    const maps::MapRect visible = mapView_->visibleMapRect();
    // Map points count downward from the north, so the rectangle's origin gives the northern edge,
    // and adding its height gives the southern one.
    const maps::Coordinate northEast =
        maps::coordinateForMapPoint({visible.origin.x + visible.size.width, visible.origin.y});
    const maps::Coordinate southWest =
        maps::coordinateForMapPoint({visible.origin.x, visible.origin.y + visible.size.height});
    // One object is reused for all requests and is changed here, before the picture has come. That
    // works because placeForecastMap accepts only the picture of the latest request, so the
    // corners and the picture always belong together.
    if (!overlayImage) {
        overlayImage = OverlayImage::init();
    }
    overlayImage->setMidCoordinate(center);
    overlayImage->setOverlayTopLeftCoordinate({northEast.latitude, southWest.longitude});
    overlayImage->setOverlayTopRightCoordinate({northEast.latitude, northEast.longitude});
    overlayImage->setOverlayBottomLeftCoordinate({southWest.latitude, southWest.longitude});

    // The plain wind forecast always asks for parameter "1"; the other modes use the stored
    // parameter and fall back to "1" when it is missing or empty.
    std::string parameter = "1";
    if (mode_ != kModeWindForecast) {
        if (auto stored = forecastSettingText(*defaults, kForecastParameterKey); stored && !stored->empty()) {
            parameter = std::move(*stored);
        }
    }
    // Separate from the counter for model loads, since a new step needs a new picture without new
    // models. Two quick steps raise it twice, and the first step's picture is then dropped.
    const std::uint64_t generation = ++forecastMapGeneration_;
    const std::weak_ptr<MapSearchViewController> weak = self();
    auto token = forecastFetchToken();
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default)
        .async([weak, generation, request, parameter, units, token] {
            // Stays null when the request throws. The reply is posted all the same, because
            // placeForecastMap is what takes the progress display down.
            std::shared_ptr<gfx::Image> picture;
            try {
                auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
                client->setWindUnit(units.wind);
                client->setTempUnit(units.temperature);
                client->setDistUnit(units.distance);
                picture = client->getForecastMap(request, parameter);
            } catch (const std::exception& exception) {
                fnd::Log::error(fnd::format("The forecast picture failed: %@", exception.what()));
            }
            fnd::MainLoop::main().post([weak, generation, picture, token] {
                if (const auto screen = weak.lock()) {
                    screen->placeForecastMap(generation, picture);
                }
            });
        });
    // Runs straight after queuing, so the label and button show the new step while its picture is
    // still loading.
    refreshForecastLabelAndButton();
}

// Takes down the forecast pictures and leaves other kinds of overlay alone. It also clears the
// stored overlay and image, so anything new has to be stored after this call.
void MapSearchViewController::removeForecastMapOverlays() {
    if (mapView_) {
        // Gathered first and removed in one go, so the map's overlay list isn't changed while it
        // is being walked.
        std::vector<std::shared_ptr<maps::Overlay>> gone;
        for (const auto& overlay : mapView_->overlays()) {
            if (std::dynamic_pointer_cast<ImageMapOverlay>(overlay)) {
                gone.push_back(overlay);
            }
        }
        mapView_->removeOverlays(gone);
    }
    imageMapOverlay.reset();
    tempForecastMapImage_.reset();
}

// Swaps the old picture for the new one on the main loop. A stale reply leaves the progress
// display up for the newer request; the other ways out dismiss it.
void MapSearchViewController::placeForecastMap(std::uint64_t generation,
                                               std::shared_ptr<gfx::Image> picture) {
    if (generation != forecastMapGeneration_) {
        // A picture of an earlier region or step would cover the newer one.
        fnd::Log::debug("A forecast picture for an earlier request arrived late and is dropped.");
        return;
    }
    if (!isForecastMode(mode_) || !mapView_ || !overlayImage) {
        kit::ProgressHUD::dismiss();
        return;
    }
    if (!picture) {
        fnd::Log::info("The forecast picture could not be loaded; the map shows none.");
    }
    auto overlay = ImageMapOverlay::initWithOverlay(overlayImage);
    // The new overlay stays in a local until this is done, because the removal resets
    // imageMapOverlay and tempForecastMapImage_ and would wipe new values stored earlier.
    removeForecastMapOverlays();
    // The image is in place before the overlay is added, so it is there for anything that reads it
    // once the map has the overlay.
    tempForecastMapImage_ = std::move(picture);
    if (overlay) {
        mapView_->addOverlay(overlay);
    }
    imageMapOverlay = std::move(overlay);
    if (_metaLabel) {
        _metaLabel->setHidden(false);
    }
    kit::ProgressHUD::dismiss();
}

// Brings the label and button into line with the stored step, not with _currentModelTimeStep. It
// does nothing until a model is known and its steps have been calculated.
void MapSearchViewController::refreshForecastLabelAndButton() {
    const auto model = activeModel(activeModelId(false));
    if (!model || _validModelMetaLabels.empty()) {
        return;
    }
    // May be -1 when the stored step isn't in the list; the button then falls back to the first
    // label.
    const std::int32_t position = storedTimeStepPosition();
    if (_metaLabel) {
        _metaLabel->setText(fnd::format("%@ %@%@", model->model_name().value_or(""),
                                        fnd::TextCase::capitalizedWords(modelRunFromModelIndex(position)),
                                        _validModelMetaLabels.front()));
    }
    // This call rebuilds the step lists, so the range is checked against the fresh labels rather
    // than taken from the earlier lookup.
    const std::vector<std::string> labels = timeStepLabelsOfActiveModel();
    if (_timeStepButton && !labels.empty()) {
        const bool inList = position >= 0 && static_cast<std::size_t>(position) < labels.size();
        _timeStepButton->setTitle(labels[inList ? static_cast<std::size_t>(position) : 0]);
    }
}

// ---- the toolbar -------------------------------------------------------------------------------

std::unique_ptr<gfx::ImageContext> MapSearchViewController::createContext() {
    // The canvas is sized in pixels and given a scale of 1, so the drawing code has to multiply by
    // the device scale itself. At scale 2 the side is 88; a fractional result is cut to a whole
    // pixel.
    const auto side =
        std::trunc(static_cast<float>(fnd::Device::scale()) * static_cast<float>(kForecastArrowSide));
    return std::make_unique<gfx::ImageContext>(gfx::Size(side, side), 1.0);
}

// Draws a white triangle pointing left; the forward arrow is this same image turned by 180
// degrees. The result is null when the canvas gives no image.
std::shared_ptr<gfx::Image> MapSearchViewController::createBackArrowImageRef() {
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
    // Marks the pixels with the device scale, so that an 88-pixel image at scale 2 measures 44
    // points and fits the button exactly.
    return image ? image->withScale(scale) : nullptr;
}

// Builds the toolbar, its label and its buttons once. Later calls find the toolbar in place and
// just refresh the arrows, so it may be called repeatedly; removeForecastToolbar clears the fields
// so that the next call builds again.
void MapSearchViewController::createForecastToolbar() {
    if (!_forecastToolBar && mapView_ && isViewLoaded()) {
        const gfx::Rect mapFrame = mapView_->frame();
        const auto navigation = navigationController();
        const double navigationBarHeight = navigation && navigation->navigationBar()
                                               ? navigation->navigationBar()->frame().height()
                                               : kForecastDefaultNavigationBarHeight;
        // The bar sits above the map's bottom edge by its own height plus the navigation bar's:
        // with the bottom at 600 and a navigation bar of 44, it runs from 506 to 556.
        _forecastToolBar = fnd::make<ui::Toolbar>(
            gfx::Rect(0, mapFrame.maxY() - navigationBarHeight - kForecastToolbarHeight, mapFrame.width(),
                      kForecastToolbarHeight));
        _forecastToolBar->setTag(kForecastToolbarTag);
        _forecastToolBar->setBarStyle(ui::BarStyle::Black);
        _forecastToolBar->setTranslucent(false);
        // White items on the black bar: the dark style tints its items
        // white, where a bar tint here would paint the bar itself.
        _forecastToolBar->setAlpha(1);

        _metaLabel = fnd::make<ui::Label>(
            gfx::Rect(mapFrame.maxX() - kForecastMetaLabelWidth - kForecastMetaLabelRightMargin,
                      _forecastToolBar->frame().maxY() - kForecastMetaLabelRise, kForecastMetaLabelWidth,
                      kForecastMetaLabelHeight));
        _metaLabel->setBackgroundColor(gfx::Color::clearColor());
        _metaLabel->setNumberOfLines(1);
        _metaLabel->setFont(gfx::Font::boldSystemFont(12));
        _metaLabel->setTextColor(gfx::Color::blackColor());
        _metaLabel->setTextAlignment(gfx::TextAlignment::Right);
        // Hidden until placeForecastMap shows it, so no label appears before the first picture
        // reply.
        _metaLabel->setHidden(true);
        view()->addSubview(_metaLabel);

        const auto arrow = createBackArrowImageRef();
        // Wraps a real button in a bar item, because the arrow needs its own image and size. The
        // action is a member function, and the name goes on both the button and the item.
        const auto arrowButton = [this](std::shared_ptr<const gfx::Image> image,
                                        void (MapSearchViewController::*action)(), const char* name) {
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame({0, 0, kForecastArrowSide, kForecastArrowSide});
            button->setBackgroundImage(std::move(image), ui::ControlState::Normal);
            button->setAccessibilityLabel(name);
            button->addTarget(self(), action, ui::ControlEvent::TouchUpInside);
            auto item = ui::BarButtonItem::withCustomView(button);
            item->setAccessibilityLabel(name);
            return item;
        };
        backButton = arrowButton(arrow, &MapSearchViewController::decrementTimeStep, "forecast_back");
        // A missing arrow image is passed on as null, not rotated; the buttons still exist and
        // still step.
        forwardButton = arrowButton(arrow ? arrow->rotatedByDegrees(180) : nullptr,
                                    &MapSearchViewController::incrementTimeStep, "forecast_forward");
        _timeStepButton = ui::BarButtonItem::withTitle("", ui::BarButtonItemStyle::Bordered);
        _timeStepButton->setTarget(self(), &MapSearchViewController::showAvailableTimeSteps);
        _timeStepButton->setAccessibilityLabel("forecast_time_step");
        // A bar 320 wide leaves 320 - 138 = 182 for the button. The lower bound of one arrow side
        // keeps the width positive on a very narrow map.
        _timeStepButton->setWidth(std::max(kForecastArrowSide, mapFrame.width() - kForecastArrowsRoom));
        _forecastToolBar->setItems({backButton, ui::BarButtonItem::flexibleSpace(), _timeStepButton,
                                    ui::BarButtonItem::flexibleSpace(), forwardButton},
                                   false);
        view()->addSubview(_forecastToolBar);
    }
    enableTimeStepArrows();
}

// Sets the arrows from the current index and the list's length: with 8 steps, forward is off at
// index 7 and back is off at index 0. It has to be called again after either changes, since
// nothing here watches them.
void MapSearchViewController::enableTimeStepArrows() {
    const auto count = static_cast<std::int32_t>(_validModelTimeSteps.size());
    const auto enable = [](const std::shared_ptr<ui::BarButtonItem>& item, bool enabled) {
        if (!item) {
            return;
        }
        item->setEnabled(enabled);
        // The arrow is a custom view inside the item, so the button gets the state too and doesn't
        // depend on the item passing it on.
        if (const auto button = std::dynamic_pointer_cast<ui::Control>(item->customView())) {
            button->setEnabled(enabled);
        }
    };
    enable(forwardButton, _currentModelTimeStep + 1 != count);
    enable(backButton, _currentModelTimeStep != 0);
}

// Takes down all that createForecastToolbar built. The step lists and the current index are kept,
// so a rebuilt toolbar can go on from them.
void MapSearchViewController::removeForecastToolbar() {
    // The chooser is anchored to the toolbar, so it goes first, and without animation, so that it
    // isn't left fading over a bar that has been removed.
    if (_popoverControllerTime) {
        _popoverControllerTime->dismissPopoverAnimated(false);
        _popoverControllerTime.reset();
    }
    if (_forecastToolBar) {
        _forecastToolBar->removeFromSuperview();
        _forecastToolBar.reset();
    }
    // The label is a subview of the screen, not of the toolbar, so removing the toolbar doesn't
    // take it along.
    if (_metaLabel) {
        _metaLabel->removeFromSuperview();
        _metaLabel.reset();
    }
    backButton.reset();
    forwardButton.reset();
    _timeStepButton.reset();
}

// Fits the existing toolbar and label to the map's current frame, for use after the map has
// changed size. It builds nothing, so it has no effect before createForecastToolbar.
void MapSearchViewController::adjustToolbarAndMetaLabel() {
    if (!_forecastToolBar || !mapView_) {
        return;
    }
    const gfx::Rect mapFrame = mapView_->frame();
    _forecastToolBar->setFrame(
        {0, mapFrame.maxY() - kForecastToolbarHeight, mapFrame.width(), kForecastToolbarHeight});
    if (_timeStepButton) {
        _timeStepButton->setWidth(std::max(kForecastArrowSide, mapFrame.width() - kForecastArrowsRoom));
    }
    // Placed after the toolbar because its height on the screen is worked out from the toolbar's
    // new frame.
    if (_metaLabel) {
        _metaLabel->setFrame({mapFrame.maxX() - kForecastMetaLabelWidth - kForecastMetaLabelRightMargin,
                              _forecastToolBar->frame().maxY() - kForecastMetaLabelRise,
                              kForecastMetaLabelWidth, kForecastMetaLabelHeight});
    }
}

// ---- stepping ------------------------------------------------------------------------------------

void MapSearchViewController::decrementTimeStep() {
    // The disabled arrow isn't relied on alone: the check keeps the index from going below 0, and
    // nothing is shown or posted at the first step.
    if (_currentModelTimeStep <= 0) {
        return;
    }
    // Shown before the notification goes out, so progress is already visible when observers react.
    // The reply to a picture request dismisses it again.
    kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
    --_currentModelTimeStep;
    forecastPostTimeStep(_currentModelTimeStep);
}

// The counterpart of decrementTimeStep. For an empty list the limit is -1, so an index of 0
// returns at once and no step is posted.
void MapSearchViewController::incrementTimeStep() {
    const auto count = static_cast<std::int32_t>(_validModelTimeSteps.size());
    if (_currentModelTimeStep >= count - 1) {
        return;
    }
    kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
    ++_currentModelTimeStep;
    forecastPostTimeStep(_currentModelTimeStep);
}

// ---- the chooser ---------------------------------------------------------------------------------

void MapSearchViewController::showAvailableTimeSteps(ui::BarButtonItem& sender) {
    if (!_forecastToolBar) {
        return;
    }
    // A chooser left from an earlier tap is dismissed before a new one replaces it in the field,
    // since the old one could no longer be reached from here.
    if (_popoverControllerTime) {
        _popoverControllerTime->dismissPopoverAnimated(false);
    }
    // The chooser gets a weak pointer because this screen holds the popover that is built around
    // it; a strong one could form a cycle that keeps both alive.
    auto chooser =
        fnd::make<ForecastTimeStepTableViewController>(std::weak_ptr<MapSearchViewController>(self()));
    double height = kForecastChooserPortraitHeight;
    if (fnd::Device::idiom() == fnd::DeviceIdiom::Tablet) {
        height = kForecastChooserTabletHeight;
    } else if (fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
        // Applies to devices other than tablets: in landscape the chooser drops to 100 high,
        // against 250 in portrait.
        height = kForecastChooserLandscapeHeight;
    }
    _popoverControllerTime = fnd::make<kit::PopoverController>(chooser);
    _popoverControllerTime->setPopoverContentSize({kForecastChooserWidth, height});
    _popoverControllerTime->setCornerRadius(5);
    _popoverControllerTime->setTitle("Available Time Steps");
    _popoverControllerTime->setTintColor(gfx::Color::blackColor());
    _popoverControllerTime->setGradient(true);

    // The tap lands on the button: the popover points at its middle.
    gfx::Point point = _forecastToolBar->bounds().center();
    const auto& items = _forecastToolBar->items();
    const auto& views = _forecastToolBar->itemViews();
    // Items and their views are matched by index, and the loop stops at the shorter list. If the
    // sender isn't found or has no view, the point stays at the middle of the toolbar.
    for (std::size_t index = 0; index < items.size() && index < views.size(); ++index) {
        if (items[index].get() == &sender && views[index]) {
            point = views[index]->frame().center();
        }
    }
    // The point is in the toolbar's own coordinates, like its bounds and item frames, so the
    // toolbar has to be the view passed here.
    _popoverControllerTime->presentPopoverFromPoint(point, _forecastToolBar, true);
}

long MapSearchViewController::numberOfSectionsInTableView([[maybe_unused]] ui::TableView& tableView) {
    return 1;
}

// Counts freshly built labels, so the rows follow the model that is active at the moment of
// asking. Each call goes through all the steps and rewrites the member lists.
long MapSearchViewController::tableViewNumberOfRowsInSection([[maybe_unused]] ui::TableView& tableView,
                                                             [[maybe_unused]] long section) {
    return static_cast<long>(timeStepLabelsOfActiveModel().size());
}

std::shared_ptr<ui::TableViewCell>
MapSearchViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    // A reused cell still carries another row's text, which is why the text below is set in all
    // cases, even to an empty one.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kForecastCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kForecastCellIdentifier);
        // A step's label with its zone is wider than the chooser on a phone;
        // it shrinks rather than lose the hours.
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
        cell->textLabel()->setMinimumScaleFactor(kForecastMinimumTextScale);
    }
    const std::vector<std::string> labels = timeStepLabelsOfActiveModel();
    // The labels are rebuilt for each cell, so the list may be shorter than when the rows were
    // counted; a row beyond it gets an empty text instead of reading past the end.
    const bool inList = indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < labels.size();
    cell->textLabel()->setText(inList ? labels[static_cast<std::size_t>(indexPath.row)] : std::string());
    return cell;
}

// Choosing a row does what the arrows do: it sets the index and posts it. The row number is the
// step index because the table lists the labels in their order.
void MapSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // Only the chooser's table, known by its tag, changes the step. The deselection below applies
    // to whichever table called.
    if (tableView.tag() == ForecastTimeStepTableViewController::kTableTag) {
        _currentModelTimeStep = static_cast<std::int32_t>(indexPath.row);
        forecastPostTimeStep(_currentModelTimeStep);
        if (_popoverControllerTime) {
            _popoverControllerTime->dismissPopoverAnimated(true);
        }
    }
    if (const auto selected = tableView.indexPathForSelectedRow()) {
        tableView.deselectRowAtIndexPath(*selected, true);
    }
}
