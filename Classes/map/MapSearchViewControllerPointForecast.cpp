// The forecast map's points: a tap on the bare map drops one, its callout
// shows the model's values there for the active time step, and the nowcast
// opens the station page of a tapped place.
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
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

constexpr const char* kPointForecastTimePattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr const char* kPointForecastRunDatePattern = "E dd MMM yyyy";
constexpr const char* kPointForecastStepTimePattern = "E dd MMM h a";
constexpr const char* kPointForecastNoDataMessage =
    "Model data is currently not available for the model selected at this location.  Please switch models "
    "or zoom out.";
constexpr std::int64_t kNowcastSpotType = 101;

std::atomic<int> pointForecastCalls{0};

// Unit settings are compared through their decimal text; an absent value
// has none.
std::string pointForecastSettingText(const char* key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::textValue(*value).value_or("") : std::string();
}

std::string pointForecastWindUnit() {
    const std::string wind = pointForecastSettingText("units_wind_speed");
    return wind == "0" ? "kph" : wind == "1" ? "kts" : wind == "2" ? "mps" : "mph";
}

std::string pointForecastDistanceUnit() {
    return pointForecastSettingText("units_distance") == "0" ? "km" : "mi";
}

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
    if (spot.wind_desc()) {
        record["wind_desc"] = *spot.wind_desc();
    }
    return record;
}

std::shared_ptr<StationDetailViewController> pointForecastStationPage(AppDelegate* app) {
    auto station = std::dynamic_pointer_cast<StationDetailViewController>(
        app ? app->stationDetailViewController() : nullptr);
    if (!station) {
        station = StationDetailViewController::initWithNibName("StationDetailViewController");
        if (app) {
            app->setStationDetailViewController(station);
        }
    }
    return station;
}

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

int MapSearchViewController::pointForecastCallsInFlight() {
    return pointForecastCalls.load();
}

std::shared_ptr<KRSpot> MapSearchViewController::forecastPointSpot(const maps::Coordinate& coordinate) {
    fnd::Value record = fnd::Value::object();
    record["name"] = fnd::format("(%.3f,%.3f)", coordinate.latitude, coordinate.longitude);
    record["type"] = kForecastPointType;
    record["lat"] = static_cast<float>(coordinate.latitude);
    record["lon"] = static_cast<float>(coordinate.longitude);
    return KRSpot::initWithSpotData(record);
}

void MapSearchViewController::watchSelectionAtTouchDown() {
    if (!touchTracker_) {
        return;
    }
    const std::weak_ptr<MapSearchViewController> weak = self();
    touchTracker_->setTouchesBeganCallback([weak](const ui::Touch&) {
        if (const auto screen = weak.lock(); screen && screen->mapView_) {
            screen->hadSelectionAtTouchDown_ = !screen->mapView_->selectedAnnotations().empty();
        }
    });
}

// ---- the tap on the bare map ----------------------------------------------------------------

void MapSearchViewController::handleHoldGesture(ui::TapGestureRecognizer& recognizer) {
    if (!mapView_) {
        return;
    }
    const gfx::Point point = recognizer.locationInView(mapView_.get());
    const auto hit = mapView_->hitTest(point);
    if (mapView_->annotationViewContaining(hit.get())) {
        // The map's own selection answers taps on markers.
        return;
    }
    if (!mapView_->isMapSurface(hit.get()) || recognizer.state() != ui::GestureState::Ended ||
        !isForecastMode(mode_) || dragInProgress_) {
        return;
    }
    // The map has already dropped its selection for this tap; the tap still
    // only closes what was open when the finger went down.
    const bool hadSelection = std::exchange(hadSelectionAtTouchDown_, false);
    if (const auto selected = mapView_->selectedAnnotations(); !selected.empty() || hadSelection) {
        if (!selected.empty()) {
            mapView_->deselectAnnotation(selected.front(), true);
        }
        return;
    }

    std::vector<std::shared_ptr<maps::Annotation>> removed;
    for (const auto& annotation : mapView_->annotations()) {
        const maps::Annotation& object = *annotation;
        const auto& type = typeid(object);
        if (type == typeid(KRSpot)) {
            const auto& spot = static_cast<const KRSpot&>(*annotation);
            if (spot.spotID() == 0 && spot.favSpotID() == 0) {
                removed.push_back(annotation);
            }
        } else if (type == typeid(CalloutMapAnnotation)) {
            removed.push_back(annotation);
        }
    }
    if (!removed.empty()) {
        mapView_->removeAnnotations(removed);
        const auto app = AppDelegate::sharedDelegate();
        const auto menu = std::dynamic_pointer_cast<kit::FormViewController>(
            app ? app->rightOptionsMenuController() : nullptr);
        if (menu) {
            menu->setRoot(OptionsMenuBuilder::createNoDetail());
            if (const auto container = menuContainerViewController()) {
                container->setRightMenuViewController(fnd::make<ui::NavigationController>(menu));
            }
        }
        return;
    }

    annotationType_ = 2;
    const auto spot = forecastPointSpot(mapView_->convertPointToCoordinate(point, mapView_.get()));
    mapView_->addAnnotation(spot);
    mapView_->selectAnnotation(spot, true);
}

// ---- the nowcast ----------------------------------------------------------------------------

void MapSearchViewController::executeNowcast(const maps::Coordinate& coordinate) {
    const std::weak_ptr<MapSearchViewController> weak = self();
    ++pointForecastCalls;
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default).async([weak, coordinate] {
        std::shared_ptr<KRSpot> spot;
        try {
            auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
            // The nowcast's own units, whatever the user reads elsewhere.
            client->setWindUnit("mps");
            client->setTempUnit("f");
            client->setDistUnit(pointForecastDistanceUnit());
            client->setSpotTypes(std::to_string(kNowcastSpotType));
            // Plain "lat:lon": the client escapes the colon once as it
            // builds the address.
            const auto set =
                client->getSpotSetByList(fnd::format("%f:%f", coordinate.latitude, coordinate.longitude));
            if (set && !set->spots().empty() && set->spots().front()) {
                spot = KRSpot::initWithSpotData(nowcastRecord(*set->spots().front()));
            }
        } catch (const std::exception& exception) {
            fnd::Log::error(fnd::format("nowcast exception: %@", exception.what()));
        }
        fnd::MainLoop::main().post([weak, spot] {
            const fnd::ScopeGuard done([] { --pointForecastCalls; });
            if (!spot) {
                kit::ProgressHUD::dismiss();
                return;
            }
            const auto app = AppDelegate::sharedDelegate();
            if (app) {
                app->setCurrentSpot(spot);
            }
            kit::ProgressHUD::dismiss();
            const auto screen = weak.lock();
            const auto container = screen ? screen->menuContainerViewController() : nullptr;
            if (!container) {
                return;
            }
            auto station = StationDetailViewController::initWithNibName("StationDetailViewController");
            container->setRightMenuViewController(fnd::make<ui::NavigationController>(station));
            container->toggleRightSideMenu();
        });
    });
}

// ---- the forecast point's model data --------------------------------------------------------

void MapSearchViewController::fetchForecastPointData() {
    const auto app = AppDelegate::sharedDelegate();
    const auto point = app ? app->currentSpot() : nullptr;
    if (!point) {
        failForecastPoint("no point is selected");
        return;
    }
    const std::string windUnit = pointForecastWindUnit();
    const std::string distanceUnit = pointForecastDistanceUnit();
    const std::int32_t model = mode_ == kModeWindForecastCustom
                                   ? static_cast<std::int32_t>(suite()->integerForKey("active_model_setting"))
                                   : -1;
    const float latitude = static_cast<float>(point->coordinate().latitude);
    const float longitude = static_cast<float>(point->coordinate().longitude);
    const std::uint64_t generation = calloutGeneration_;
    ++pointForecastCalls;
    // The fetch keeps the screen until its completion has run on the main
    // thread, which then holds the last reference.
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High)
        .async([protector = self(), generation, windUnit, distanceUnit, model, latitude,
                longitude]() mutable {
            std::shared_ptr<ModelDataSet> dataSet;
            try {
                auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
                client->setWindUnit(windUnit);
                // Temperatures go to the station page, which reads them in
                // Fahrenheit.
                client->setTempUnit("f");
                client->setDistUnit(distanceUnit);
                dataSet = client->getModelDataByLatLon(model, latitude, longitude);
            } catch (const std::exception& exception) {
                fnd::Log::error(fnd::format("model data by lat / lon exception: %@", exception.what()));
            }
            fnd::MainLoop::main().post([protector = std::move(protector), generation, dataSet, windUnit] {
                const fnd::ScopeGuard done([] { --pointForecastCalls; });
                if (!protector->wantsForecastPointData(generation)) {
                    fnd::Log::info("The model data of a point no longer shown arrived late and is dropped.");
                    return;
                }
                protector->showForecastPointData(dataSet, windUnit);
            });
        });
}

// The callout, the station page and the right-hand panel belong to the
// point open now, whose spot is the current one: a reply for an earlier
// point, or for a point of a forecast mode the user has left, would fill
// them with the values of another place. Every selection, closed callout
// and change of mode starts a new callout generation.
bool MapSearchViewController::wantsForecastPointData(std::uint64_t generation) const {
    return isForecastMode(mode_) && generation == calloutGeneration_;
}

CalloutView& MapSearchViewController::forecastPointCallout() {
    if (!calloutView2_) {
        calloutView2_ = CalloutView::loadFromInterfaceFile("calloutView2");
        calloutView2_->setType(0);
    }
    return *calloutView2_;
}

void MapSearchViewController::showForecastPointData(const std::shared_ptr<ModelDataSet>& dataSet,
                                                    const std::string& windUnit) {
    CalloutView& callout = forecastPointCallout();
    setPointForecastText(callout.calloutLabel1(), fnd::LocalizedStrings::localizedString("Forecasted Wind"));

    if (_currentModelTimeStep < 0 ||
        static_cast<std::size_t>(_currentModelTimeStep) >= _validModelTimeSteps.size()) {
        failForecastPoint(fnd::format("time step %d is not among the %d steps", _currentModelTimeStep,
                                      static_cast<int>(_validModelTimeSteps.size())));
        return;
    }
    if (!dateFormatter) {
        dateFormatter = std::make_shared<fnd::DateFormatter>();
    }
    dateFormatter->setDateFormat(kPointForecastTimePattern);
    const std::string& chosenText = _validModelTimeSteps[static_cast<std::size_t>(_currentModelTimeStep)];
    const auto chosen = dateFormatter->parse(chosenText);
    if (!chosen) {
        failForecastPoint(fnd::format("the time step \"%@\" cannot be read", chosenText));
        return;
    }
    if (!dataSet || dataSet->model_data().empty()) {
        const auto& status = dataSet ? dataSet->status() : nullptr;
        failForecastPoint(status && status->statusMessage() ? *status->statusMessage()
                                                            : std::string("no model data in the reply"));
        return;
    }
    std::shared_ptr<ModelData> step;
    for (const auto& candidate : dataSet->model_data()) {
        if (!candidate || !candidate->model_time_utc()) {
            continue;
        }
        if (const auto time = dateFormatter->parse(*candidate->model_time_utc()); time && *time == *chosen) {
            fnd::Log::debug("dates are the same");
            step = candidate;
            break;
        }
    }
    if (!step) {
        failForecastPoint(fnd::format("no step at %@", chosenText));
        return;
    }

    const float wind = step->wind_speed();
    const std::string compass = step->wind_dir_txt().value_or("");
    if (!dateFormatter1) {
        dateFormatter1 = std::make_shared<fnd::DateFormatter>();
    }
    dateFormatter1->setDateFormat(kPointForecastTimePattern);
    dateFormatter1->setTimeZone(fnd::TimeZone::utc());
    if (!dateFormatters) {
        dateFormatters = std::make_shared<fnd::DateFormatter>();
    }
    // A zone the name does not give leaves the device's, as an unknown name
    // did on the devices this screen first ran on.
    dateFormatters->setTimeZone(
        fnd::TimeZone::named(dataSet->local_timezone_short().value_or("")).value_or(fnd::TimeZone::device()));
    auto written = [this](const std::optional<std::string>& utcText, const char* pattern) {
        const auto time = utcText ? dateFormatter1->parse(*utcText) : std::nullopt;
        dateFormatters->setDateFormat(pattern);
        return time ? dateFormatters->format(*time) : std::string();
    };
    const std::string runDate = written(step->model_run_time_utc(), kPointForecastRunDatePattern);
    const std::string stepTime = written(step->model_time_utc(), kPointForecastStepTimePattern);

    setPointForecastText(callout.calloutLabel2(),
                         fnd::format("%.1f %@ %@", static_cast<double>(wind), windUnit, compass));
    setPointForecastText(callout.calloutLabel3(), stepTime);
    setPointForecastText(callout.calloutLabel4(), fnd::format("%@ %@ %@", dataSet->model_name().value_or(""),
                                                              step->model_run_name().value_or(""), runDate));
    setPointForecastText(callout.callout7DayForecastLabel(), "");
    stopPointForecastSpinner(callout);
    setPointForecastButtonsHidden(callout, false);
    hideHelperInfoWindow(true);

    // The station page shows the point as a spot carrying the chosen step.
    const auto app = AppDelegate::sharedDelegate();
    const auto current = app ? app->currentSpot() : nullptr;
    const maps::Coordinate position = current ? current->coordinate() : maps::Coordinate{};
    fnd::Value record = fnd::Value::object();
    record["name"] = fnd::format("(%.3f,%.3f)", position.latitude, position.longitude);
    record["type"] = kForecastPointType;
    record["lat"] = static_cast<float>(position.latitude);
    record["lon"] = static_cast<float>(position.longitude);
    record["timestamp"] = *chosen;
    record["avg"] = step->wind_speed();
    record["dir"] = step->wind_dir();
    record["dir_text"] = compass;
    record["atemp"] = step->temp();
    record["wind_desc"] = "test";
    const auto spot = KRSpot::initWithSpotData(record);

    const auto station = pointForecastStationPage(app.get());
    station->setOverrideActiveSpot(true);
    station->setSpot(spot);
    station->setModelData(step);
    station->setModelName(dataSet->model_name().value_or(""));
    station->setModelTimeZone(dataSet->local_timezone_short().value_or(""));
    if (const auto container = menuContainerViewController()) {
        container->setRightMenuViewController(fnd::make<ui::NavigationController>(station));
    }
}

void MapSearchViewController::failForecastPoint(const std::string& reason) {
    fnd::Log::info(fnd::format("model data by lat / lon exception: %@", reason));
    CalloutView& callout = forecastPointCallout();
    stopPointForecastSpinner(callout);
    if (const auto& detail = callout.detailIndicator()) {
        detail->setHidden(true);
    }
    for (const auto& label : {callout.calloutLabel1(), callout.calloutLabel2(), callout.calloutLabel3(),
                              callout.calloutLabel4(), callout.callout7DayForecastLabel()}) {
        setPointForecastText(label, "");
    }
    setPointForecastText(callout.calloutOnsiteReportLabel(),
                         fnd::LocalizedStrings::localizedString(kPointForecastNoDataMessage));
    setPointForecastButtonsHidden(callout, true);
}
