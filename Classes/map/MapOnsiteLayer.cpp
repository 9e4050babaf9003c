/*
 * Puts the server's onsite reports on the map as pins and finds the wind image for a pin.
 * fetchReports takes the map's visible box, a background task reads the settings and asks the
 * server, and the reply hands the list to setReports, which replaces the pins but keeps a selected
 * one that is still reported. setPinImage takes a pin's bubble from the cache or loads it in the
 * background. Two reply scopes decide which late answers still count: replies_ for the report list
 * and bubbleReplies_ for the images.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapOnsiteLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/server/FTWCache.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/NSString.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Image.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/UserLocation.h"
#include "platform/net/HttpClient.h"

namespace {

constexpr const char* kOnsiteZoomFlagKey = "ONSITE_REPORT_SHOULD_ZOOM_TO_CURRENT_LOCATION";
// Height and width of the zoomed region; 0.05 degrees of latitude is about 5.5 km.
constexpr double kOnsiteZoomSpanDegrees = 0.05;
constexpr std::int64_t kOnsiteLongestWindowMinutes = 4320;
constexpr std::int64_t kOnsiteWindowStepMinutes = 1440;
constexpr std::int64_t kOnsiteShortestWindowIndex = 2;

constexpr const char* kOnsitePinWithoutWindImage = "onsite_pin_without_wind";

// Compares the exact dynamic type, so an annotation of a derived class does not count. selectedPin
// relies on this for its static cast, and removePins to leave other kinds of annotation on the
// map.
bool isExactlyOnsiteReport(const maps::Annotation& annotation) {
    return typeid(annotation) == typeid(OnsiteReportAnnotation);
}

// A float near 122 moves in steps of about 0.000008, so the sixth decimal of a longitude is not
// exact.
std::string onsiteSixDecimals(float value) {
    return fnd::format("%.6f", static_cast<double>(value));
}

// The window shrinks by a day for each index until it reaches one day: 0 gives 4320 minutes, 1
// gives 2880, and 2 or more gives 1440.
std::int64_t onsiteWindowMinutes(std::int64_t durationIndex) {
    if (durationIndex > kOnsiteShortestWindowIndex) {
        return kOnsiteWindowStepMinutes;
    }
    return kOnsiteLongestWindowMinutes - kOnsiteWindowStepMinutes * durationIndex;
}

// A whole number of the reply; absent, or beyond a 32-bit integer, it reads
// as 0.
std::int32_t onsiteWhole(const fnd::Value& report, const char* key) {
    return fnd::WholeNumber::towardZero(static_cast<double>(fnd::integerForKey(report, key))).value_or(0);
}

// A number of the reply (a position, the wind): a number, or a text that is
// wholly a number; none when absent or anything else.
std::optional<double> onsiteNumber(const fnd::Value& report, const char* key) {
    const fnd::Value* value = fnd::member(report, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number()) {
        const double degrees = value->get<double>();
        return std::isfinite(degrees) ? std::optional<double>(degrees) : std::nullopt;
    }
    if (!value->is_string()) {
        return std::nullopt;
    }
    const std::string& text = value->get_ref<const std::string&>();
    double degrees = 0;
    // from_chars ignores the locale and stops at the first character that does not fit, so the end
    // is compared too: "12.5" is read, "12.5 kt" is refused. It also accepts "inf" and "nan",
    // which the finite test turns away.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(degrees)) {
        return std::nullopt;
    }
    return degrees;
}

std::optional<std::string> onsiteText(const fnd::Value& report, const char* key) {
    const fnd::Value* value = fnd::member(report, key);
    return value == nullptr ? std::nullopt : fnd::textValue(*value);
}

// Joins the two texts of a report: "Windy" and "Gusts" become "Windy.  Gusts", and "Windy" alone
// becomes "Windy.". An empty narrative counts as a missing one, and the notes then stand alone, or
// there is no title if they are missing too.
std::optional<std::string> onsiteTitle(const fnd::Value& report) {
    const std::string narrative = onsiteText(report, "narrative").value_or("");
    const auto notes = onsiteText(report, "notes");
    if (narrative.empty()) {
        return notes;
    }
    if (!notes) {
        return narrative + ".";
    }
    return fnd::format("%@.  %@", narrative, *notes);
}

// The reply's report list: null when the server sent none. A reply that is
// no JSON object at all, or whose list is something else, is not a list of
// reports and throws.
fnd::Value onsiteReportList(const net::HttpResult& result) {
    if (!result.receivedReply()) {
        throw std::runtime_error(result.error ? result.error->description() : std::string("no reply"));
    }
    const auto reply = fnd::parseJson(result.body);
    if (!reply || !reply->is_object()) {
        throw std::runtime_error(fnd::format("the reply is not a JSON object (HTTP %@)", result.statusCode));
    }
    const fnd::Value* list = fnd::member(*reply, "onsite_reports");
    if (list == nullptr || list->is_null()) {
        // A null list is still an answer: setReports clears the pins for it, whereas the
        // exceptions thrown here make the fetch leave the present pins as they are.
        return nullptr;
    }
    if (!list->is_array()) {
        throw std::runtime_error("\"onsite_reports\" is not a list");
    }
    return *list;
}

// Off the main thread: the server's bubble, kept in the cache once it is
// an image; none when it cannot be had.
std::shared_ptr<gfx::Image> loadBubble(const std::string& url, const std::string& key) {
    const net::HttpResult result = net::HttpClient::get(url);
    if (!result.receivedReply() || result.statusCode != 200) {
        fnd::Log::warning(fnd::format("bubble %@ not loaded (HTTP %@)", url, result.statusCode));
        return nullptr;
    }
    // The bytes are decoded before they are stored, so that a reply with status 200 that is no
    // image does not enter the cache.
    auto image = gfx::Image::fromData(result.body, fnd::Device::scale());
    if (!image) {
        fnd::Log::warning(fnd::format("bubble %@ is no image; it is neither shown nor kept", url));
        return nullptr;
    }
    // The cache holds the server's bytes, not the decoded image; setPinImage decodes them again at
    // the device's scale.
    FTWCache::setObject(result.body, key);
    return image;
}

} // namespace

// ---- addresses ----------------------------------------------------------------------------

std::string MapOnsiteLayer::reportSetURL(const Query& query) {
    // Everything the address depends on comes in with the query, and no state of the layer is
    // read, so the fetch can call this from its background task.
    const fnd::UrlEscape::Pairs pairs = {
        {"units_wind", UnitWords::windSpeedWord(query.unitsWindSpeed)},
        {"units_temp", UnitWords::temperatureWord(query.unitsTemperature)},
        {"units_distance", UnitWords::distanceWord(query.unitsDistance)},
        {"time_start_offset_minutes", std::to_string(onsiteWindowMinutes(query.durationIndex))},
        {"report_type", "human"},
        {"lat_min", onsiteSixDecimals(query.latMin)},
        {"lat_max", onsiteSixDecimals(query.latMax)},
        {"lon_min", onsiteSixDecimals(query.lonMin)},
        {"lon_max", onsiteSixDecimals(query.lonMax)},
        {"zoom", onsiteSixDecimals(query.zoom)},
        {"tl_token", query.token},
        {"activity", query.activity},
    };
    return fnd::AppConfig::serverBaseAddress() + "krengine/rest/report/getOnsiteReportSet?" +
           fnd::UrlEscape::buildQuery(pairs);
}

std::string MapOnsiteLayer::bubbleURL(float average, std::int32_t direction, double screenScale) {
    // The report's numbers are the server's: a speed no integer holds counts
    // as none, and the direction is rounded where it cannot overflow.
    const std::int32_t speed = fnd::WholeNumber::towardZero(static_cast<double>(average + 0.5f)).value_or(0);
    // Rounds to the nearest ten degrees: 274 gives 270, 275 gives 280 and 358 gives 360. Since the
    // cache key is made from the address, neighbouring directions share one cached bubble.
    const std::int64_t roundedDirection = (static_cast<std::int64_t>(direction) + 5) / 10 * 10;
    std::string url =
        fnd::AppConfig::webHost() + fnd::format("cgi-bin/bubble?s=%d&d=%lld", speed, roundedDirection);
    // The scale is part of the address, and so of the cache key; any scale other than exactly 2 or
    // 3 is left out of it.
    if (screenScale == 3.0) {
        url += "&sc=3";
    } else if (screenScale == 2.0) {
        url += "&sc=2";
    }
    return url;
}

// ---- the fetch ----------------------------------------------------------------------------

MapOnsiteLayer::MapOnsiteLayer(MapLayerHost& host) : host_(host) {}

void MapOnsiteLayer::fetchReports() {
    const auto& map = host_.map();
    if (!map) {
        return;
    }
    const maps::CoordinateRegion region = map->region();
    Query query;
    // The box reaches half the span to each side of the centre: a centre latitude of 40 with a
    // span of 2 gives 39 to 41.
    query.latMin = static_cast<float>(region.center.latitude - region.span.latitudeDelta / 2);
    query.latMax = static_cast<float>(region.center.latitude + region.span.latitudeDelta / 2);
    query.lonMin = static_cast<float>(region.center.longitude - region.span.longitudeDelta / 2);
    query.lonMax = static_cast<float>(region.center.longitude + region.span.longitudeDelta / 2);
    const double visibleWidth = map->visibleMapRect().size.width;
    // The zoom is found from the view's width divided by the visible map width; the test keeps a
    // map with no visible width from causing a division by zero.
    query.zoom = MapSearchViewController::zoomScaleToZoomLevelFractional(
        visibleWidth > 0 ? map->bounds().width() / visibleWidth : 0);
    // Only the latest fetch speaks for the map's box: a slower answer for a
    // box the map has left would put back pins that no longer belong.
    replies_.renew();

    // The background task works on its own copy of the query and does not touch the layer; only
    // the reply uses this, under replies_. The map is therefore read before the task is posted,
    // and the settings inside it.
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(),
        [query]() mutable -> std::optional<fnd::Value> {
            try {
                KRAPI& api = *KRAPI::sharedKRAPI();
                // Without a stored duration the query keeps the index it was created with.
                if (const auto duration = api.settingsValueForKey("onsite_report_duration")) {
                    query.durationIndex = fnd::integerValue(*duration);
                }
                const auto& settings = *KRAPI::userDefaults();
                query.unitsWindSpeed = UnitSetting::text(settings, "units_wind_speed");
                query.unitsTemperature = UnitSetting::text(settings, "units_temperature");
                query.unitsDistance = UnitSetting::text(settings, "units_distance");
                query.token = api.settingsTextForKey("tl_token");
                query.activity = api.settingsTextForKey("primaryActivity");
                const std::string url = reportSetURL(query);
                fnd::Log::info(fnd::format("onsite report url: %@", url));
                return onsiteReportList(net::HttpClient::get(url));
            } catch (const std::exception& exception) {
                // Any failure, from the settings to the parsing, ends here as an empty optional,
                // so no exception leaves the task.
                fnd::Log::warning(fnd::format("onsite_report_exception: %@", exception.what()));
                return std::nullopt;
            }
        },
        [this](const std::optional<fnd::Value>& reports) {
            // An empty optional means the fetch failed, and the pins on the map stay. A null or
            // empty list does come through and clears them.
            if (reports) {
                setReports(*reports);
            }
        },
        replies_);
}

// Drops only the pending report list; the pins already on the map and the images being loaded for
// them are not touched here.
void MapOnsiteLayer::modeDidChange() {
    // Another mode's map has no use for pins asked for before it.
    replies_.renew();
}

// ---- the pins -----------------------------------------------------------------------------

std::shared_ptr<OnsiteReportAnnotation> MapOnsiteLayer::selectedPin() const {
    // Gives the first selected onsite report, or null when there is no map or the selection holds
    // only other kinds of annotation.
    const auto& map = host_.map();
    if (!map) {
        return nullptr;
    }
    for (const auto& annotation : map->selectedAnnotations()) {
        if (annotation && isExactlyOnsiteReport(*annotation)) {
            return std::static_pointer_cast<OnsiteReportAnnotation>(annotation);
        }
    }
    return nullptr;
}

void MapOnsiteLayer::removePins(bool keepSelected) {
    const auto& map = host_.map();
    if (!map) {
        return;
    }
    const auto kept = keepSelected ? selectedPin() : nullptr;
    // The scope covers the images of all pins together, so it is renewed only when no pin is kept:
    // otherwise the kept pin would lose a bubble that is still loading.
    if (!kept) {
        bubbleReplies_.renew();
    }
    // The pins are gathered first and removed in one call, so the map's list does not change while
    // it is walked.
    std::vector<std::shared_ptr<maps::Annotation>> gone;
    for (const auto& annotation : map->annotations()) {
        if (isExactlyOnsiteReport(*annotation) && annotation != kept) {
            gone.push_back(annotation);
        }
    }
    map->removeAnnotations(gone);
}

// Replaces the pins with those of the new list; main thread, as it changes the map. The selected
// pin survives when its report id is in the list, and then keeps the title, time and wind it was
// made with. Other pins are built anew, even for reports that were shown before.
void MapOnsiteLayer::setReports(const fnd::Value& reports) {
    const auto& map = host_.map();
    if (!map) {
        return;
    }
    auto kept = selectedPin();
    const bool stillReported =
        kept && reports.is_array() &&
        std::any_of(reports.begin(), reports.end(), [&kept](const fnd::Value& report) {
            // The object test comes first because the list may hold entries of another kind, which
            // cannot match the kept pin.
            return report.is_object() && onsiteWhole(report, "onsite_report_id") == kept->report_id();
        });
    if (!stillReported) {
        kept.reset();
    }
    // removePins looks up the selected pin again by itself, and finds the same one since the
    // selection has not changed in between. This has to come before the new pins are added, or
    // they would be removed as well.
    removePins(kept != nullptr);

    // The two formatters are made once and reused, but the locale is set on every call, so a
    // change of the user's locale shows with the next list.
    if (!dateReader_) {
        dateReader_ = std::make_shared<fnd::DateFormatter>();
    }
    dateReader_->setDateFormat("yyyy-MM-dd HH:mm:ss");
    dateReader_->setLocale(fnd::Locale::current());
    if (!dateWriter_) {
        dateWriter_ = std::make_shared<fnd::DateFormatter>();
    }
    dateWriter_->setLocale(fnd::Locale::current());
    dateWriter_->setDateStyle(fnd::DateFormatter::Style::Short);
    dateWriter_->setTimeStyle(fnd::DateFormatter::Style::Long);

    std::vector<std::shared_ptr<maps::Annotation>> pins;
    // A null list skips the loop: the old pins are gone by now and no new ones are added.
    if (reports.is_array()) {
        for (const auto& report : reports) {
            const auto latitude = onsiteNumber(report, "lat");
            const auto longitude = onsiteNumber(report, "lon");
            // A report without a place has no pin: (0, 0) is a real place.
            if (!report.is_object() || !latitude || !longitude) {
                fnd::Log::debug(fnd::format("onsite report without a position skipped: %@", report));
                continue;
            }
            // The kept pin is still on the map, so a second pin for its report would lie on top of
            // it.
            if (kept && onsiteWhole(report, "onsite_report_id") == kept->report_id()) {
                continue;
            }
            auto pin = std::make_shared<OnsiteReportAnnotation>();
            pin->setCoordinate({*latitude, *longitude});
            pin->setTitle(onsiteTitle(report));
            pin->setReport_id(onsiteWhole(report, "onsite_report_id"));
            const auto average = onsiteNumber(report, "avg");
            // The presence of the wind is stored apart from its speed, because an average of 0 is
            // a real calm and must not look like a missing value. setPinImage chooses the image by
            // this flag.
            pin->setHasWind(average.has_value());
            pin->setAvg(static_cast<float>(average.value_or(0)));
            pin->setDirection(onsiteWhole(report, "wind_dir"));
            pin->setUrl(onsiteText(report, "short_url"));
            if (const auto local = onsiteText(report, "timestamp_local")) {
                // The local time is the report's own zone's: read in it and
                // written in it, the time shows as the reporter saw it,
                // whatever zone the device is in.
                const auto zoneName = onsiteText(report, "timezone");
                const auto named = zoneName ? fnd::TimeZone::named(*zoneName) : std::nullopt;
                // A missing or unknown zone name falls back to the device's zone. Reader and
                // writer must be given the same zone, or the time shown would be shifted by the
                // difference.
                const fnd::TimeZone zone = named.value_or(fnd::TimeZone::device());
                dateReader_->setTimeZone(zone);
                // A timestamp that cannot be parsed leaves the pin without a subtitle; the pin is
                // added all the same.
                if (const auto time = dateReader_->parse(*local)) {
                    dateWriter_->setTimeZone(zone);
                    pin->setSubtitle(dateWriter_->format(*time));
                }
            }
            pins.push_back(std::move(pin));
        }
    }
    map->addAnnotations(pins);
    zoomToUserOnceAfterPosting();
}

// Zooms to the user once for each time the flag is set, after the pins are on the map. The map
// must exist here; setReports has returned before this call if there is none.
void MapOnsiteLayer::zoomToUserOnceAfterPosting() {
    const auto& map = host_.map();
    const auto defaults = host_.settings();
    if (defaults->boolForKey(kOnsiteZoomFlagKey)) {
        // The flag is cleared and written out before the position is looked up, so the request is
        // used up even when no position is known, and later lists do not move the map.
        defaults->setObject(kOnsiteZoomFlagKey, false);
        defaults->synchronize();
        const auto& user = map->userLocation();
        if (user && user->location()) {
            map->setRegion({user->coordinate(), {kOnsiteZoomSpanDegrees, kOnsiteZoomSpanDegrees}}, true);
            // A move to the user's position is a location fix: the map shows
            // it again after a restart.
            host_.saveMapRegionToDisk();
        } else {
            fnd::Log::info("onsite reports: no position of the user to zoom to");
        }
    }
}

// ---- pin images ---------------------------------------------------------------------------

void MapOnsiteLayer::setPinImage(maps::AnnotationView& pinView, const OnsiteReportAnnotation& report) {
    // The server's bubble always shows a speed and an arrow: a report that
    // gave no wind would read as calm from the north.
    if (!report.hasWind()) {
        pinView.setImage(gfx::Image::named(kOnsitePinWithoutWindImage));
        return;
    }
    const std::string url = bubbleURL(report.avg(), report.direction(), fnd::Device::scale());
    fnd::Log::debug(fnd::format("url: %@", url));
    // The key depends on the address alone, so pins with the same rounded wind share one cached
    // image, and a different wind or scale gets its own entry.
    const std::string key = NSString::MD5Hash(url);
    fnd::Log::debug(fnd::format("key: %@", key));

    // shared_from_this needs a view that is already owned by a shared_ptr and throws otherwise.
    // Only weak pointers go into the callback, so a pending image keeps neither the view nor the
    // report alive.
    const std::weak_ptr<maps::AnnotationView> weakView =
        std::static_pointer_cast<maps::AnnotationView>(pinView.shared_from_this());
    // Taken from the view rather than from the report argument, so the view must have its
    // annotation before this method is called; showOnPin later compares against this pointer.
    const std::weak_ptr<maps::Annotation> weakReport = pinView.annotation();
    // A view the map has reused for another report by the time the image
    // comes keeps the other report's image.
    const auto showOnPin = [weakView, weakReport](const std::shared_ptr<gfx::Image>& image) {
        const auto view = weakView.lock();
        const auto shownReport = weakReport.lock();
        // A failed load arrives as a null image and leaves the pin as it is.
        if (image && view && view->annotation() == shownReport) {
            view->setImage(image);
        }
    };

    if (const auto cached = FTWCache::objectForKey(key)) {
        if (auto image = gfx::Image::fromData(*cached, fnd::Device::scale())) {
            // Shown on the next turn, as a loaded bubble is, and dropped
            // with the pins as a loaded one is.
            fnd::MainLoop::main().post(bubbleReplies_.bind([showOnPin, image] { showOnPin(image); }));
            return;
        }
        // Falls through to the load below, where loadBubble stores the new bytes under the same
        // key if they decode.
        fnd::Log::warning(fnd::format("the cached bubble %@ is no image; it is loaded again", key));
    }
    // Set before the load starts, so that a reused view does not go on showing the previous
    // report's bubble while it waits, or for good if the load fails.
    pinView.setImage(gfx::Image::named("doe_not_exist"));
    // The address and key are copied into the task because the method has returned by the time
    // they are used; showOnPin gets the result through bubbleReplies_, so renewing that scope in
    // removePins drops it.
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High),
        [url, key] { return loadBubble(url, key); }, showOnPin, bubbleReplies_);
}
