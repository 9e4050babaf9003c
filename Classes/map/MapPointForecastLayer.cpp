/*
 * Fetches weather values for a place on the map, shows them in the dropped point's callout and
 * passes them on to the station page. fetchPointData reads the application's current spot, runs
 * the request on a background queue and hands the reply to showPointData, which looks for the step
 * at the map's active time and fills the callout. Whatever stops it on the way ends in failPoint,
 * which blanks the callout and leaves either a fixed text or a view with a retry action. Those
 * replies are bound to replies_, so renew() drops them. executeNowcast runs apart from this: its
 * reply is not bound to replies_, and it puts its result in the application's current spot.
 */
#include <cstdint>
#include <exception>
#include <limits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/MapForecastPictureLayer.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapPointForecastLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRReplyStatus.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/UnitWords.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/TimeZone.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormViewController.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/MapView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Read by both stepReader_ and utcReader_; the other two patterns are only for writing text into
// the callout.
constexpr const char* kPointForecastTimePattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr const char* kPointForecastRunDatePattern = "E dd MMM yyyy";
constexpr const char* kPointForecastStepTimePattern = "E dd MMM h a";
constexpr const char* kPointForecastNoDataMessage =
    "Model data is currently not available for the model selected at this location.  Please switch models "
    "or zoom out.";
// Used twice, as the filter on the nowcast request and as the type written into the record, so the
// two stay in agreement.
constexpr std::int64_t kNowcastSpotType = 101;

// Read by the spot as the 32-bit type -1: a point of no kind the markers know.
constexpr std::uint64_t kForecastPointType = std::numeric_limits<std::uint64_t>::max();

// The nowcast's spot record: the reply's name, type 101 and position, then
// the reading, which travels unread and ends at the first value the reply
// lacks.
fnd::Value nowcastRecord(const Spot& spot) {
    fnd::Value record = fnd::Value::object();
    if (spot.name()) {
        record["name"] = *spot.name();
    }
    record["type"] = kNowcastSpotType;
    record["lat"] = spot.lat();
    record["lon"] = spot.lon();
    // Without a timestamp the record holds only name, type and position; the speed and direction
    // are left out even though the spot has getters for them.
    if (!spot.timestamp()) {
        return record;
    }
    record["timestamp"] = *spot.timestamp();
    record["avg"] = spot.avg();
    record["dir"] = spot.dir();
    if (!spot.dir_text()) {
        return record;
    }
    record["dir_text"] = *spot.dir_text();
    record["atemp"] = spot.atemp();
    // Unlike a missing timestamp or direction text, a missing description leaves out only its own
    // key.
    if (spot.wind_desc()) {
        record["wind_desc"] = *spot.wind_desc();
    }
    return record;
}


// Buttons the callout does not have are skipped, so this can run on a callout with fewer than
// four.
void setPointForecastButtonsHidden(CalloutView& callout, bool hidden) {
    for (const auto& button : {callout.button1(), callout.button2(), callout.button3(), callout.button4()}) {
        if (button) {
            button->setHidden(hidden);
        }
    }
}

void stopPointForecastSpinner(CalloutView& callout) {
    if (const auto& spinner = callout.progressIndicator()) {
        spinner->stopAnimating();
        spinner->setHidden(true);
    }
}

void setPointForecastText(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (label) {
        label->setText(text);
    }
}

} // namespace

// Both arguments are kept as references, so the host and the picture layer must outlive this
// layer.
MapPointForecastLayer::MapPointForecastLayer(MapLayerHost& host, const MapForecastPictureLayer& timeSteps)
    : host_(host), timeSteps_(timeSteps) {}

std::shared_ptr<KRSpot> MapPointForecastLayer::forecastPointSpot(const maps::Coordinate& coordinate) {
    fnd::Value record = fnd::Value::object();
    // The name is rounded to three decimals while the position keeps float precision: 45.12345,
    // -122.5 is named "(45.123,-122.500)".
    record["name"] = fnd::format("(%.3f,%.3f)", coordinate.latitude, coordinate.longitude);
    record["type"] = kForecastPointType;
    record["lat"] = static_cast<float>(coordinate.latitude);
    record["lon"] = static_cast<float>(coordinate.longitude);
    return KRSpot::initWithSpotData(record);
}

// ---- the nowcast ----------------------------------------------------------------------------

void MapPointForecastLayer::executeNowcast(const maps::Coordinate& coordinate) {
    // The nowcast's spot and the progress overlay are the application's: its
    // answer lands whoever is left to see it.
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default),
        [coordinate]() -> std::shared_ptr<KRSpot> {
            // Runs on the background queue, so a standard exception is logged here and turned into
            // null, the same result as a reply without spots.
            try {
                auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
                // The nowcast's own units, whatever the user reads elsewhere.
                client->setWindUnit("mps");
                client->setTempUnit("f");
                client->setDistUnit(UnitWords::fromSettings(*KRAPI::userDefaults()).distance);
                client->setSpotTypes(std::to_string(kNowcastSpotType));
                // Plain "lat:lon": the client escapes the colon once as it
                // builds the address.
                const auto set =
                    client->getSpotSetByList(fnd::format("%f:%f", coordinate.latitude, coordinate.longitude));
                // Only the first spot of the reply is used. A null set, an empty list or a null
                // first entry falls through to the null return below.
                if (set && !set->spots().empty() && set->spots().front()) {
                    return KRSpot::initWithSpotData(nowcastRecord(*set->spots().front()));
                }
            } catch (const std::exception& exception) {
                fnd::Log::error(fnd::format("nowcast exception: %@", exception.what()));
            }
            return nullptr;
        },
        [weak = weak_from_this()](const std::shared_ptr<KRSpot>& spot) {
            // With no spot, only the progress overlay goes away; the current spot and the
            // right-hand panel stay as they were.
            if (!spot) {
                kit::ProgressHUD::dismiss();
                return;
            }
            // The current spot is set before the page is built, because the page is handed no spot
            // of its own here.
            const auto app = AppDelegate::sharedDelegate();
            if (app) {
                app->setCurrentSpot(spot);
            }
            kit::ProgressHUD::dismiss();
            // The layer may be gone by now. The current spot has been set and the overlay
            // dismissed by then, so all that is skipped is opening the page.
            const auto layer = weak.lock();
            const auto container = layer ? layer->host_.menuContainerViewController() : nullptr;
            if (!container) {
                return;
            }
            auto station = StationDetailViewController::initWithNibName("StationDetailViewController");
            container->setRightMenuViewController(fnd::make<ui::NavigationController>(station));
            container->toggleRightSideMenu();
        });
}

// ---- the forecast point's model data --------------------------------------------------------

void MapPointForecastLayer::fetchPointData() {
    // A failure message from an earlier attempt must not stay over the callout while the new
    // request runs.
    hideLoadFailure();
    const auto app = AppDelegate::sharedDelegate();
    const auto point = app ? app->currentSpot() : nullptr;
    if (!point) {
        failPoint("no point is selected");
        return;
    }
    // The settings are read once, on the calling thread. The lambdas below copy the strings,
    // although windUnit and distanceUnit are references into this local, so they stay valid after
    // the method returns. The same wind unit goes to the request and to the callout text, so a
    // settings change in between cannot put the wrong unit beside the number.
    const UnitWords units = UnitWords::fromSettings(*KRAPI::userDefaults());
    const std::string& windUnit = units.windSpeed;
    const std::string& distanceUnit = units.distance;
    // The user's chosen model counts only in the custom wind forecast mode; in any other mode the
    // request carries -1.
    const std::int32_t model =
        host_.mode() == MapSearchViewController::kModeWindForecastCustom
            ? static_cast<std::int32_t>(host_.settings()->integerForKey("active_model_setting"))
            : -1;
    // Copied out here so that the background task works on plain numbers and never touches the
    // spot.
    const float latitude = static_cast<float>(point->coordinate().latitude);
    const float longitude = static_cast<float>(point->coordinate().longitude);
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High),
        [windUnit, distanceUnit, model, latitude, longitude]() -> std::shared_ptr<ModelDataSet> {
            try {
                auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
                client->setWindUnit(windUnit);
                // Temperatures go to the station page, which reads them in
                // Fahrenheit.
                client->setTempUnit("f");
                client->setDistUnit(distanceUnit);
                return client->getModelDataByLatLon(model, latitude, longitude);
            } catch (const std::exception& exception) {
                fnd::Log::error(fnd::format("model data by lat / lon exception: %@", exception.what()));
                return nullptr;
            }
        },
        [this, windUnit](const std::shared_ptr<ModelDataSet>& dataSet) {
            // A point of a forecast mode the user has left has no callout
            // to fill.
            if (MapSearchViewController::isForecastMode(host_.mode())) {
                showPointData(dataSet, windUnit);
            }
        },
        replies_);
}

// Checks the reply in stages, each with its own exit through failPoint: first whether an answer
// came at all, then whether the active time step is usable, then whether the reply holds a step at
// that time. The callout's values and the station page are touched only after all of them pass.
void MapPointForecastLayer::showPointData(const std::shared_ptr<ModelDataSet>& dataSet,
                                                    const std::string& windUnit) {
    hideLoadFailure();
    // Only the server's word that it has no data here is told as such: a
    // reply that did not come or cannot be read says nothing of the place.
    const auto& status = dataSet ? dataSet->status() : nullptr;
    // A missing data set and a data set without a status both count as no reply.
    const std::int64_t code = status ? status->statusCode() : Tallomir::kNoReply;
    if (!dataSet || !KRReplyStatus::isAnswerCode(code)) {
        const std::string message =
            status && status->statusMessage() ? *status->statusMessage() : std::string();
        // The server's message, or a text such as "status 500" when it is empty, goes only to the
        // log. The user sees the general load failure with its retry action.
        failPoint(message.empty() ? fnd::format("status %@", code) : message, PointFailure::NotLoaded);
        return;
    }
    CalloutView& callout = host_.forecastPointCallout();
    // Set ahead of the checks below; failPoint blanks this label again if one of them fails.
    setPointForecastText(callout.calloutLabel1(), fnd::LocalizedStrings::localizedString("Forecasted Wind"));

    // The negative test must come first, since a negative index cast to size_t would become a huge
    // number. With 8 steps, indexes 0 to 7 pass and 8 fails; with an empty list every index fails.
    if (timeSteps_.currentModelTimeStep() < 0 ||
        static_cast<std::size_t>(timeSteps_.currentModelTimeStep()) >= timeSteps_.validModelTimeSteps().size()) {
        failPoint(fnd::format("time step %d is not among the %d steps", timeSteps_.currentModelTimeStep(),
                                      static_cast<int>(timeSteps_.validModelTimeSteps().size())));
        return;
    }
    if (!stepReader_) {
        stepReader_ = std::make_shared<fnd::DateFormatter>();
    }
    // One formatter reads both the chosen step and the candidates, so the two sides are
    // interpreted alike.
    stepReader_->setDateFormat(kPointForecastTimePattern);
    const std::string& chosenText = timeSteps_.validModelTimeSteps()[static_cast<std::size_t>(timeSteps_.currentModelTimeStep())];
    const auto chosen = stepReader_->parse(chosenText);
    if (!chosen) {
        failPoint(fnd::format("the time step \"%@\" cannot be read", chosenText));
        return;
    }
    if (dataSet->model_data().empty()) {
        // The server's message is only the logged reason here too; the callout shows the fixed
        // no-data text.
        failPoint(status && status->statusMessage() ? *status->statusMessage()
                                                    : std::string("no model data in the reply"));
        return;
    }
    std::shared_ptr<ModelData> step;
    // Steps are matched by parsed time, not by text, so two spellings of the same time still
    // match. Entries that are null, have no time or cannot be parsed are passed over, and the
    // first match wins.
    for (const auto& candidate : dataSet->model_data()) {
        if (!candidate || !candidate->model_time_utc()) {
            continue;
        }
        if (const auto time = stepReader_->parse(*candidate->model_time_utc()); time && *time == *chosen) {
            fnd::Log::debug("dates are the same");
            step = candidate;
            break;
        }
    }
    if (!step) {
        failPoint(fnd::format("no step at %@", chosenText));
        return;
    }

    const float wind = step->wind_speed();
    // Empty when the step has no direction text; used for both the callout and the station page's
    // record.
    const std::string compass = step->wind_dir_txt().value_or("");
    if (!utcReader_) {
        utcReader_ = std::make_shared<fnd::DateFormatter>();
    }
    utcReader_->setDateFormat(kPointForecastTimePattern);
    utcReader_->setTimeZone(fnd::TimeZone::utc());
    if (!localWriter_) {
        localWriter_ = std::make_shared<fnd::DateFormatter>();
    }
    // A zone the name does not give leaves the device's, as an unknown name
    // did on the devices this screen first ran on.
    localWriter_->setTimeZone(
        fnd::TimeZone::named(dataSet->local_timezone_short().value_or("")).value_or(fnd::TimeZone::device()));
    // Turns a UTC text from the reply into the local form of the given pattern: 21:00 UTC in a
    // zone seven hours behind is written with "2 PM". A missing or unreadable text gives an empty
    // string, which leaves a gap in the label and does not fail the point. The pattern is set on
    // every call because both calls share localWriter_.
    auto written = [this](const std::optional<std::string>& utcText, const char* pattern) {
        const auto time = utcText ? utcReader_->parse(*utcText) : std::nullopt;
        localWriter_->setDateFormat(pattern);
        return time ? localWriter_->format(*time) : std::string();
    };
    const std::string runDate = written(step->model_run_time_utc(), kPointForecastRunDatePattern);
    const std::string stepTime = written(step->model_time_utc(), kPointForecastStepTimePattern);

    // For example, a speed of 12.34 in "mps" from "NW" reads "12.3 mps NW".
    setPointForecastText(callout.calloutLabel2(),
                         fnd::format("%.1f %@ %@", static_cast<double>(wind), windUnit, compass));
    setPointForecastText(callout.calloutLabel3(), stepTime);
    setPointForecastText(callout.calloutLabel4(), fnd::format("%@ %@ %@", dataSet->model_name().value_or(""),
                                                              step->model_run_name().value_or(""), runDate));
    // From here the callout leaves its loading state: the spinner stops and the buttons appear,
    // which failPoint does not allow for a point without values.
    setPointForecastText(callout.callout7DayForecastLabel(), "");
    stopPointForecastSpinner(callout);
    setPointForecastButtonsHidden(callout, false);
    host_.hideHelperInfoWindow(true);

    // The station page shows the point as a spot carrying the chosen step.
    const auto app = AppDelegate::sharedDelegate();
    // The position comes from the spot that is current when the reply is handled, not from the
    // request. Without one it falls back to a default Coordinate.
    const auto current = app ? app->currentSpot() : nullptr;
    const maps::Coordinate position = current ? current->coordinate() : maps::Coordinate{};
    // Has the same name, type and position fields as forecastPointSpot, with the step's reading
    // added.
    fnd::Value record = fnd::Value::object();
    record["name"] = fnd::format("(%.3f,%.3f)", position.latitude, position.longitude);
    record["type"] = kForecastPointType;
    record["lat"] = static_cast<float>(position.latitude);
    record["lon"] = static_cast<float>(position.longitude);
    // The active step's parsed time, which equals the matched step's own time.
    record["timestamp"] = *chosen;
    record["avg"] = step->wind_speed();
    record["dir"] = step->wind_dir();
    record["dir_text"] = compass;
    record["atemp"] = step->temp();
    record["wind_desc"] = "test";
    const auto spot = KRSpot::initWithSpotData(record);

    const auto shown = SharedStationPage::takeForShowing();
    const auto station = std::dynamic_pointer_cast<StationDetailViewController>(shown);
    // Also taken when takeForShowing returns null, as the cast of a null pointer is null. The
    // callout is already complete by then, so only the page goes without the step.
    if (!station) {
        return;
    }
    // The page is given its spot directly, and the application's current spot is left unchanged,
    // unlike in the nowcast.
    station->setOverrideActiveSpot(true);
    station->setSpot(spot);
    station->setModelData(step);
    station->setModelName(dataSet->model_name().value_or(""));
    station->setModelTimeZone(dataSet->local_timezone_short().value_or(""));
    if (const auto container = host_.menuContainerViewController()) {
        // Only places the page in the right-hand panel. The panel is not toggled here, whereas the
        // nowcast opens it at once.
        container->setRightMenuViewController(fnd::make<ui::NavigationController>(station));
    }
}

// Returns the callout to a blank state before choosing what to show, so it works at any stage,
// including after showPointData has set its heading. `reason` is for the log alone; `failure`
// decides what the user sees.
void MapPointForecastLayer::failPoint(const std::string& reason, PointFailure failure) {
    fnd::Log::info(fnd::format("model data by lat / lon exception: %@", reason));
    CalloutView& callout = host_.forecastPointCallout();
    stopPointForecastSpinner(callout);
    if (const auto& detail = callout.detailIndicator()) {
        detail->setHidden(true);
    }
    // Values of an earlier time step would otherwise stay readable beside the failure text.
    for (const auto& label : {callout.calloutLabel1(), callout.calloutLabel2(), callout.calloutLabel3(),
                              callout.calloutLabel4(), callout.callout7DayForecastLabel()}) {
        setPointForecastText(label, "");
    }
    setPointForecastButtonsHidden(callout, true);
    if (failure == PointFailure::NoData) {
        setPointForecastText(callout.calloutOnsiteReportLabel(),
                             fnd::LocalizedStrings::localizedString(kPointForecastNoDataMessage));
        return;
    }
    // Clears a no-data text left by an earlier failure, so that it does not show together with the
    // retry view.
    setPointForecastText(callout.calloutOnsiteReportLabel(), "");
    showLoadFailure(callout);
}

// In the callout's body, where its texts and buttons were.
void MapPointForecastLayer::showLoadFailure(CalloutView& callout) {
    // Created on the first failure and reused afterwards; the frame is therefore set anew each
    // time to fit the callout at hand.
    if (!loadFailureView_) {
        loadFailureView_ = KRLoadFailureView::initWithFrame({});
    }
    const gfx::Rect body = callout.bounds();
    // The strip at the bottom is left free for the callout's pointer: were the pointer 20 high, a
    // callout 200 high would get a view of 180.
    loadFailureView_->setFrame({0, 0, body.width(), body.height() - CalloutView::kPointerHeight});
    callout.addSubview(loadFailureView_);
    loadFailureView_->showWithText(
        fnd::LocalizedStrings::localizedString("The forecast could not be loaded."),
        [weak = weak_from_this()] {
            // The layer owns the view and the view is given this action, so a strong pointer here
            // could keep both alive in a cycle. If the layer is gone, the retry does nothing.
            if (const auto layer = weak.lock()) {
                // The message goes first, then the host is asked to refresh the callout; this
                // layer does not start the request itself here.
                layer->hideLoadFailure();
                layer->host_.refreshForecastPointCallout();
            }
        });
}

void MapPointForecastLayer::hideLoadFailure() {
    // Does nothing when the view was never made or is not in a callout, so callers need not check
    // first. The view object is kept for the next failure.
    if (loadFailureView_ && loadFailureView_->superview()) {
        loadFailureView_->hide();
        loadFailureView_->removeFromSuperview();
    }
}
