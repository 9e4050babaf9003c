// Region changes, the spot replies and the tile layers of the map screen.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/WildcardGestureRecognizer.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByZoomLevelRequest.h"
#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewport.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/Label.h"

namespace {

// The world is 2^28 map points wide: 2^20 tiles of 256 points.
constexpr double kRegionBaseZoomLevel = 20;
// Also tells the two kinds of reply apart: searchRequestSucceeded takes a request for at most this
// many spots as a text search, and a larger one as a region's. A region request for a single spot
// would be read as a text search.
constexpr std::uint64_t kTextSearchPageSize = 1;

// The most the map can zoom in, as a screen level; a level beyond it (a map
// without width, say) would mean nothing to the server.
const double kRegionMaxScreenZoomLevel =
    kRegionBaseZoomLevel + 1 + std::log2(maps::MapViewport::kMaximumZoomScale);

// Compares the dynamic type, so an annotation of a class derived from KRSpot does not count and
// stays on the map when spots are cleared.
bool isExactlySpot(const maps::Annotation& annotation) {
    return typeid(annotation) == typeid(KRSpot);
}

std::int64_t regionSettingInteger(const fnd::SettingsSuite& suite, const char* key) {
    return suite.integerForKey(key);
}

std::shared_ptr<const fnd::Value> regionOptions(fnd::Value value) {
    return std::make_shared<const fnd::Value>(std::move(value));
}

} // namespace

// ---- zoom levels ------------------------------------------------------------------------

std::int32_t MapSearchViewController::zoomScaleToZoomLevel(double zoomScale) {
    const float logarithm = std::log2(static_cast<float>(zoomScale));
    // A negative scale has no logarithm and ends here. A scale of 0 gives minus infinity instead,
    // which passes this test and is caught by the check for a level below 0.
    if (std::isnan(logarithm)) {
        return 1;
    }
    // Adding 0.5 before the floor rounds to the nearest level. A scale of 0.3 has the logarithm
    // -1.74, which becomes -2, so the level is 18 and the result 19.
    const double level = std::trunc(kRegionBaseZoomLevel) + std::floor(static_cast<double>(logarithm) + 0.5);
    if (level < 0) {
        return 1;
    }
    // The cap has to come before the cast, since an infinite scale has no value as a 32-bit
    // integer.
    return static_cast<std::int32_t>(std::min(level + 1, kRegionMaxScreenZoomLevel));
}

float MapSearchViewController::zoomScaleToZoomLevelFractional(double zoomScale) {
    const float logarithm = std::log2(static_cast<float>(zoomScale));
    if (std::isnan(logarithm)) {
        return 1.0f;
    }
    const double level = kRegionBaseZoomLevel + static_cast<double>(logarithm);
    if (level < 0) {
        return 1.0f;
    }
    return static_cast<float>(std::min(level + 1, kRegionMaxScreenZoomLevel));
}

// ---- the active map container ---------------------------------------------------------------

void MapSearchViewController::recordInContainer(const std::function<void(MapContainerOptions&)>& change) {
    // Without an active container that has options, the change is dropped and never runs, so a
    // callback must not do work that is needed elsewhere.
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !app->activeMapContainer() || !app->activeMapContainer()->options()) {
        return;
    }
    MapContainerOptions& options = *app->activeMapContainer()->options();
    // The overlays and markers are created only when absent, so earlier entries survive. The
    // callbacks rely on this and dereference both without a check.
    if (!options.overlays()) {
        options.setOverlays(std::make_shared<MapContainerOverlay>());
    }
    if (!options.overlays()->markers()) {
        options.overlays()->setMarkers(std::make_shared<MapContainerMarkers>());
    }
    change(options);
}

// ---- region changes -------------------------------------------------------------------------

void MapSearchViewController::mapViewRegionWillChangeAnimated([[maybe_unused]] maps::MapView& mapView,
                                                              [[maybe_unused]] bool animated) {
    // The flag stays set here, because mapViewRegionDidChangeAnimated needs it to recognise the
    // end of the same move and clears it there.
    if (movingForCallout_) {
        return;
    }
    setRightButtons(true);
    const auto defaults = suite();
    // In customize mode a stored 0 means the radar layer is on. The end of the region change makes
    // the same test before loading frames, so the two conditions must stay alike or a stopped loop
    // would not be loaded again.
    if (mode_ == kModeRadar || mode_ == kModeSatellite ||
        (mode_ == kModeCustomize && defaults->integerForKey("radar_layer") == 0)) {
        stopRadarAnimator();
    } else if (isForecastMode(mode_)) {
        // The label names the model and run of the picture being replaced;
        // the new picture shows it again.
        if (const auto& label = forecastLayer_->metaLabel()) {
            label->setHidden(true);
        }
        kit::ProgressHUD::show(kit::ProgressHUDMaskType::None);
    }
}

void MapSearchViewController::removeSpotAnnotations(bool keepSelected) {
    // Null when no callout is open, in which case keepSelected spares nothing.
    const auto selected = calloutLayer_->selectedAnnotationView() ? calloutLayer_->selectedAnnotationView()->annotation() : nullptr;
    std::vector<std::shared_ptr<maps::Annotation>> gone;
    // Collected first and removed in one call, so the map's list does not change while it is being
    // walked.
    for (const auto& annotation : mapView_->annotations()) {
        if (isExactlySpot(*annotation) && !(keepSelected && annotation == selected)) {
            gone.push_back(annotation);
        }
    }
    mapView_->removeAnnotations(gone);
}

void MapSearchViewController::sendRegionRequest(bool nowcast) {
    // Renewing comes before tracking: it cancels the requests of earlier regions, and in the other
    // order it would cancel the new one too.
    regionReplies_.renew();
    const float level = zoomScaleToZoomLevelFractional(mapView_->zoomScale());
    regionReplies_.track(KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(
        level, mapView_->region(), std::static_pointer_cast<KRSearchRequestDelegate>(self()), nowcast));
}

void MapSearchViewController::dropRegionReplies() {
    // Renews without tracking a new request, so no region reply is awaited afterwards. A
    // setSpotSet already posted to the main loop is bound to the same scope.
    regionReplies_.renew();
}

void MapSearchViewController::mapViewRegionDidChangeAnimated(maps::MapView& mapView,
                                                             [[maybe_unused]] bool animated) {
    if (movingForCallout_) {
        // Holds for one move only. If it stayed set, the user's next move would be taken for the
        // callout's and fetch no spots.
        movingForCallout_ = false;
        // The move brings in a strip of map that the picture, made for the
        // map as it was, leaves bare.
        if (isForecastMode(mode_)) {
            forecastLayer_->fetchPicture();
        }
        // A turn or a drag that the callout's move joined began as a move
        // of the user's, showing the buttons loading.
        setRightButtons(false);
        return;
    }
    // Leaves before updateSpotsOnMapRegionChange_ is touched, so a pending request to skip the
    // spots still holds for a later change.
    if (isPresentingAnotherScreen()) {
        return;
    }
    const auto defaults = suite();
    std::vector<std::shared_ptr<maps::Annotation>> gone;
    for (const auto& annotation : mapView.annotations()) {
        if (mode_ == kModeWindObs && isExactlySpot(*annotation)) {
            const auto& spot = static_cast<const KRSpot&>(*annotation);
            // An id of 0 means none. Spots with either id stay until the reply arrives and
            // setSpotSet replaces them, so the map is not bare in between.
            if (spot.spotID() == 0 && spot.favSpotID() == 0) {
                gone.push_back(annotation);
            }
        }
    }
    mapView.removeAnnotations(gone);
    // Nonzero while a finger is moving the map. Spots, onsite reports and forecast models are not
    // fetched for such a change.
    const bool fingerDown = defaults->integerForKey(WildcardGestureRecognizer::kMapMovingKey) != 0;
    // Worked out before the pins are removed and used again for the fetch below. Were the two to
    // differ, a selected pin could be kept waiting for an answer that nobody asked for.
    const bool fetchesOnsiteReports =
        mode_ != kModeProfiles && updateSpotsOnMapRegionChange_ && !fingerDown &&
        (mode_ == kModeOnsite ||
         (mode_ == kModeCustomize && regionSettingInteger(*defaults, "onsite_reports") >= 1));
    // The selected pin waits for the answer, which keeps it (and its open
    // callout) when it still lists its report.
    onsiteLayer_->removePins(fetchesOnsiteReports);

    const double scale = mapView.zoomScale();
    [[maybe_unused]] const std::int32_t level = zoomScaleToZoomLevel(scale);
    [[maybe_unused]] const float fractionalLevel = zoomScaleToZoomLevelFractional(scale);

    if (mode_ == kModeRadar || mode_ == kModeSatellite ||
        (mode_ == kModeCustomize && defaults->integerForKey("radar_layer") == 0)) {
        // The argument selects satellite frames; radar mode and customize mode both pass false.
        radarLoopLayer_->loadFrames(mode_ == kModeSatellite);
        if (mode_ == kModeRadar) {
            recordInContainer([](MapContainerOptions& options) {
                options.overlays()->setRadar(regionOptions({{"product", "N0Q"}}));
            });
        }
    }

    if (mode_ != kModeProfiles) {
        // Either condition leaves the spot markers as they are: the flag suppresses one change,
        // the finger holds fetching back while it is down.
        if (updateSpotsOnMapRegionChange_ && !fingerDown) {
            if (fetchesOnsiteReports) {
                onsiteLayer_->fetchReports();
                recordInContainer([](MapContainerOptions& options) {
                    // 4320 minutes are 72 hours, or three days.
                    options.overlays()->setOnsitereports(
                        regionOptions({{"time_start_offset_minutes", 4320}}));
                });
            }
            // The lists say which marker kinds the view shows; a code already
            // there is not added again, or they would grow with every move.
            const auto appendMarkerCode = [this](int code) {
                // The two lists are checked separately, so a code present in only one of them is
                // still added to the other. Each is copied, extended and set back whole.
                recordInContainer([code](MapContainerOptions& options) {
                    auto& markers = *options.overlays()->markers();
                    const fnd::Value value(code);
                    if (std::find(markers.data().begin(), markers.data().end(), value) ==
                        markers.data().end()) {
                        auto data = markers.data();
                        data.push_back(value);
                        markers.setData(std::move(data));
                    }
                    if (std::find(markers.loc().begin(), markers.loc().end(), value) == markers.loc().end()) {
                        auto loc = markers.loc();
                        loc.push_back(value);
                        markers.setLoc(std::move(loc));
                    }
                });
            };
            if (mode_ == kModeWindObs) {
                sendRegionRequest(false);
                if (calloutLayer_->selectedAnnotationView() && calloutLayer_->selectedAnnotationView()->annotation()) {
                    if (auto spot =
                            std::dynamic_pointer_cast<KRSpot>(calloutLayer_->selectedAnnotationView()->annotation())) {
                        // Asks again for the spot whose callout is open. This request is not
                        // tracked in regionReplies_, so a newer region does not cancel it through
                        // that scope. Its answer goes to spotSetRequestSucceeded, which refreshes
                        // the callout and, for a single spot, leaves the other markers alone.
                        KRAPISpotGetSpotSetByListRequest::requestWithSpotList(
                            {spot}, std::static_pointer_cast<KRSpotSetRequestDelegate>(self()));
                    }
                }
                appendMarkerCode(1);
            } else if (mode_ == kModeNowcast) {
                sendRegionRequest(true);
                appendMarkerCode(100);
            } else {
                // A nonzero setting hides its kind of station. With weather_stations 1 and
                // virtual_stations 0 the region is requested with nowcast true; with
                // weather_stations 0 it is false; with both at 1 the markers are removed and
                // nothing is requested.
                const bool bothHidden = regionSettingInteger(*defaults, "weather_stations") != 0 &&
                                        regionSettingInteger(*defaults, "virtual_stations") != 0;
                if (bothHidden || mode_ == kModeOnsite || mode_ == kModeRadar || mode_ == kModeSatellite ||
                    isForecastMode(mode_) || mode_ == kModeSst) {
                    // False takes the selected spot away too, since these modes show no spot
                    // markers.
                    removeSpotAnnotations(false);
                } else {
                    sendRegionRequest(regionSettingInteger(*defaults, "weather_stations") == 1);
                }
            }
        }
        // A false flag skips the spots for one region change only. Profiles mode does not reach
        // this line and leaves the flag as it was.
        updateSpotsOnMapRegionChange_ = true;
    }

    if (isForecastMode(mode_)) {
        if (mode_ == kModeWindForecast) {
            const auto model = defaults->objectForKey("active_model_setting");
            const auto parameter = defaults->objectForKey("active_model_parameter_setting");
            // Capturing by reference works because recordInContainer runs the change before it
            // returns and does not keep it.
            recordInContainer([&](MapContainerOptions& options) {
                options.setMapMode("fx");
                // The stored values are used only as a pair: a model without a parameter is also
                // replaced by -1 and 3.
                options.overlays()->setFx(model && parameter
                                              ? regionOptions({{"modelId", *model}, {"param", *parameter}})
                                              : regionOptions({{"modelId", -1}, {"param", 3}}));
            });
        }
        const bool fingerDown = defaults->integerForKey(WildcardGestureRecognizer::kMapMovingKey) != 0;
        if (!fingerDown) {
            // Places the picture once the area's models are in, so that it
            // shows the step chosen from them.
            forecastLayer_->fetchModels();
        }
        requestAdBanner(true);
    }
    // Wind forecast has just recorded "fx". The custom forecast and customize modes keep whatever
    // map mode was recorded before; the remaining modes record "obs".
    if (mode_ != kModeWindForecast && mode_ != kModeWindForecastCustom && mode_ != kModeCustomize) {
        recordInContainer([](MapContainerOptions& options) { options.setMapMode("obs"); });
    }
    setRightButtons(false);
}

// ---- spot replies ---------------------------------------------------------------------------

void MapSearchViewController::searchRequestSucceeded(KRAPISpotSearchRequest& request) {
    if (isVisible_) {
        requestAdBanner(isForecastMode(mode_));
    }
    kit::ProgressHUD::dismiss();
    // Answers both text searches and region requests, since both arrive through this delegate
    // method; the page size decides which.
    if (request.maxNumberOfSpotsReturned() == kTextSearchPageSize) {
        if (request.isFailedReply()) {
            textSearchFailed();
            return;
        }
        const auto result = request.searchResult();
        const std::uint64_t accuracy = result ? result->accuracy() : 0;
        // No spots is not yet a failure: with an accuracy of 1 to 3 the reply still has a centre
        // worth moving to. An empty result with accuracy 0 or 4 fails, and so does a missing
        // result.
        if (!result || (result->spots().empty() && (accuracy < 1 || accuracy > 3))) {
            showTextSearchFailure();
            setRightButtons(false);
            return;
        }
        if (mapView_) {
            // The whole world, kept when the search found spots but gave an accuracy outside 1 to
            // 3, because zoom then stays 0.
            maps::CoordinateRegion region{{0, 0}, {180, 360}};
            int zoom = 0;
            if (accuracy == 1) {
                zoom = 5;
            } else if (accuracy == 2) {
                // Accuracy 2 zooms to 8 when spots were found there and only to 5 when none were.
                zoom = result->spots().empty() ? 5 : 8;
            } else if (accuracy == 3) {
                zoom = 12;
            }
            if (zoom != 0) {
                region = {result->center(), mapView_->coordinateSpanForZoomLevel(result->center(), zoom)};
            }
            // A region the map refuses raises an exception. It is logged, the callout adjustment
            // is skipped, and the map's region is still saved below.
            try {
                mapView_->setRegion(region, false);
                keepCalloutInSightWhole();
            } catch (const maps::InvalidRegionError& error) {
                fnd::Log::info(fnd::format("exception: %@", error.what()));
            }
            saveMapRegionToDisk();
        }
    } else {
        // Only the newest region's request answers here: a renewed region
        // scope cancelled the ones before it, whose replies never arrive.
        if (request.isFailedReply()) {
            // An error says nothing about the region: the markers stay.
            fnd::Log::info(fnd::format("The spot reply for the region has status %@; the markers stay.",
                                       request.statusCode()));
        } else {
            // The spots come from the search result when there is one, otherwise from the
            // request's own list.
            const auto result = request.searchResult();
            const SpotList spots = result ? result->spots() : request.receivedSpots();
            const auto defaults = suite();
            defaults->setObject("resultCount", static_cast<std::int64_t>(spots.size()));
            defaults->synchronize();
            // Captures the spots by value, as the reply may be gone when the main loop runs this.
            // Binding to the region scope discards the call if a newer region request or
            // dropRegionReplies renews the scope first.
            fnd::MainLoop::main().post(regionReplies_.bind([this, spots] { setSpotSet(spots); }));
        }
    }
    setRightButtons(false);
}

void MapSearchViewController::searchRequestFailed() {
    kit::ProgressHUD::dismiss();
    spotSetRequestFailed();
    setRightButtons(false);
}

void MapSearchViewController::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    // Tells the refresh of the open callout's spot from other spot replies. The callout is updated
    // before the mode and status checks below, so this also happens in profiles mode.
    const bool listRequest = dynamic_cast<KRAPISpotGetSpotSetByListRequest*>(&request) != nullptr;
    const auto& received = request.receivedSpots();
    if (listRequest && !received.empty() && calloutLayer_->selectedAnnotationView()) {
        const auto selected = std::dynamic_pointer_cast<KRSpot>(calloutLayer_->selectedAnnotationView()->annotation());
        // Looking at the first spot is enough for the request sent on a region change, which lists
        // only the selected spot. If the user has selected another pin since, the ids differ and
        // the callout is left alone.
        if (selected && received.front()->spotID() == selected->spotID()) {
            if (const auto app = AppDelegate::sharedDelegate()) {
                app->setCurrentSpot(received.front());
                app->setCurrentSpotId(static_cast<std::int64_t>(received.front()->spotID()));
            }
            calloutLayer_->refreshSelectedSpotCallout();
        }
    }
    // Comes before the status check, so the profile layer receives failed replies as well.
    if (mode_ == kModeProfiles) {
        profileLayer_->showSpotListReply(request);
        return;
    }
    // An error status reads as no spots; the markers stay rather than vanish
    // for a reply that says nothing about the region.
    if (request.isFailedReply()) {
        return;
    }
    // A single spot is the answer for the open callout, already handled above. Passed on, it would
    // make setSpotSet clear the other markers and leave just that one.
    if (received.size() == 1) {
        return;
    }
    setSpotSet(received);
}

void MapSearchViewController::setSpotSet(const SpotList& spots) {
    if (!mapView_) {
        return;
    }
    // A copy, because the selected spot's entry may be taken out and the caller's list must not
    // change.
    SpotList target = spots;
    const auto selected = calloutLayer_->selectedAnnotationView() ? calloutLayer_->selectedAnnotationView()->annotation() : nullptr;
    // The selected spot stays on the map so that its callout stays open. Its entry in the new list
    // is then dropped, or the spot would have two markers.
    removeSpotAnnotations(true);
    if (const auto selectedSpot = std::dynamic_pointer_cast<KRSpot>(selected)) {
        for (auto it = target.rbegin(); it != target.rend(); ++it) {
            const KRSpot& entry = **it;
            // Ids of 0 are left out of the comparison; otherwise a selected favourite with spotID
            // 0 would match every entry without a spotID. With spotID 0 and favSpotID 7 on both
            // sides, the second test finds the match.
            if ((entry.spotID() != 0 && entry.spotID() == selectedSpot->spotID()) ||
                (entry.favSpotID() != 0 && entry.favSpotID() == selectedSpot->favSpotID())) {
                // The base of a reverse iterator lies one element after the one it refers to, so
                // it is advanced first to erase the matched entry itself. The loop must stop here,
                // as the erase invalidates the iterator.
                target.erase(std::next(it).base());
                break;
            }
        }
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        if (mode_ == kModeProfiles) {
            app->setFavoritesArray(target);
        } else {
            app->setSpotArray(target);
        }
    }
    mapView_->addAnnotations(std::vector<std::shared_ptr<maps::Annotation>>(target.begin(), target.end()));
    if (mode_ == kModeProfiles) {
        // Runs after the new markers are added, so that they are on the map when the fit is made.
        zoomToFitMapAnnotations(*mapView_);
    }
    if (!mapView_->showsUserLocation()) {
        mapView_->setShowsUserLocation(true);
    }
    kit::ProgressHUD::dismiss();
    if (mode_ == kModeProfiles) {
        if (!target.empty()) {
            mapView_->setHidden(false);
            profileLayer_->hideEmptyNotice();
        } else {
            profileLayer_->showEmptyNotice();
        }
    }
}

// ---- tile layers ----------------------------------------------------------------------------

void MapSearchViewController::setMapOverlays() {
    // Cleared first and set again below only if the temperature layer is on, so switching it off
    // also removes it from the container.
    recordInContainer([](MapContainerOptions& options) { options.overlays()->setSst(nullptr); });
    if (mapView_) {
        // Takes off only the overlays that an earlier call of this method added; others on the map
        // are not touched. The list is then rebuilt from the current settings, so repeated calls
        // do not pile up layers.
        mapView_->removeOverlays(settingOverlays_);
    }
    settingOverlays_.clear();
    const auto mapLayer = KRAPI::sharedKRAPI()->settingsValueForKey("map_layer");
    // The setting may be stored as text or as a number, so both "2" and 2 turn the charts on.
    const bool charts = mapLayer && ((mapLayer->is_string() && mapLayer->get<std::string>() == "2") ||
                                     (mapLayer->is_number_integer() && mapLayer->get<std::int64_t>() == 2));
    if (charts) {
        if (auto overlay = makeNauticalChartOverlay()) {
            settingOverlays_.push_back(std::move(overlay));
        }
    }
    // As with radar_layer, a stored 0 means on in customize mode.
    if (mode_ == kModeSst || (mode_ == kModeCustomize && suite()->integerForKey("sst_layer") == 0)) {
        recordInContainer([](MapContainerOptions& options) {
            // An empty object records that the layer is shown without options, whereas null
            // records that it is off.
            options.overlays()->setSst(regionOptions(fnd::Value::object()));
        });
        if (auto overlay = makeSeaSurfaceTemperatureOverlay()) {
            settingOverlays_.push_back(std::move(overlay));
        }
    }
    if (mapView_) {
        mapView_->addOverlays(settingOverlays_);
    }
}
