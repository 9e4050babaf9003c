/*
 * Drives the map screen's onsite report layer against a local test server and checks what it
 * sends, draws and ignores. The fixture opens the screen, moves the map and runs the main loop
 * until a condition holds. Tests then compare the pins on the map with the requests the server has
 * counted. Replies can be held, broken or replaced on the server side, which lets a test choose
 * the order in which answers arrive. Later tests call the layer directly with parsed reports, then
 * check the address, loading and drawing of the wind bubbles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/GenericAnnotationView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/server/FTWCache.h"
#include "Classes/server/NSString.h"
#include "Classes/shell/AppDelegate.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapView.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/Driver.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/OnsiteBubbleService.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/Request.h"

namespace map_search_view_controller_onsite_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// The server's request counts, replies and faults are all looked up by these paths, so they have
// to match the paths of the addresses the layer builds.
constexpr const char* kOnsitePath = "/krengine/rest/report/getOnsiteReportSet";
constexpr const char* kBubblePath = "/cgi-bin/bubble";

// Has a dynamic type other than OnsiteReportAnnotation, so pins() passes over it. It stands where
// the reload test moves the map, at 36.0, -5.6.
class OtherLayerAnnotation : public maps::Annotation {
public:
    maps::Coordinate coordinate() const override { return {36.0, -5.6}; }
};

class MapSearchViewControllerOnsiteTest : public velmora::test::MapScreenTest {
protected:
    // Picks the onsite pins out of everything on the map and orders them by report id. Tests
    // depend on that order: front() is the pin with the lowest id, and shown[n] can be matched to
    // a known report.
    std::vector<std::shared_ptr<OnsiteReportAnnotation>> pins() const {
        std::vector<std::shared_ptr<OnsiteReportAnnotation>> found;
        for (const auto& annotation : screen_->map()->annotations()) {
            // typeid needs the object, not the shared_ptr, to give the dynamic type. The match is
            // exact, which is also what makes the static cast below valid.
            const maps::Annotation& object = *annotation;
            if (typeid(object) == typeid(OnsiteReportAnnotation)) {
                found.push_back(std::static_pointer_cast<OnsiteReportAnnotation>(annotation));
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->report_id() < b->report_id(); });
        return found;
    }
    // Ids come out ascending, so lists compared with them must be written in ascending order too.
    std::vector<std::int32_t> pinIds() const {
        std::vector<std::int32_t> ids;
        for (const auto& pin : pins()) {
            ids.push_back(pin->report_id());
        }
        return ids;
    }
    // Runs the main loop until `count` onsite requests reached the server
    // and the fetch that sent the last one has been handled or has failed.
    bool fetched(std::size_t count, const velmora::test::LogCapture& log, const std::string& line) {
        return fnd::MainLoop::main().pumpUntil([&] {
            // Both conditions are needed: the count shows that the request went out, the log line
            // that its outcome was handled. Either one alone could hold too early.
            if (server().requestCount(kOnsitePath) < count) {
                return false;
            }
            const auto lines = log.lines();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(line) != std::string::npos; });
        });
    }
    // Runs the main loop until `count` onsite requests reached the server
    // and every fetch has come back, its reply applied or dropped.
    bool allFetchesBack(std::size_t count) {
        return fnd::MainLoop::main().pumpUntil([&] {
            // The count alone is reached while the reply is still on its way, and an empty work
            // list alone would also hold before the fetch has started.
            return server().requestCount(kOnsitePath) >= count && fnd::MainLoop::main().workInFlight() == 0;
        });
    }
    // Waits for exactly these ids, with no pin more or less. Waiting for an empty list says
    // something only if pins were up before, since otherwise it holds at once.
    bool pinsBecome(const std::vector<std::int32_t>& ids) {
        return fnd::MainLoop::main().pumpUntil([&] { return pinIds() == ids; });
    }
    // The last 24 hours of the seeded reports: three in the German Bight.
    // The screen's first fetch asks before the region is restored (for the
    // whole world); a move then asks for the box.
    void showOnsite(double latitude, double longitude, int level) {
        // Index 2 stands for 1440 minutes, as the request test below shows. It is set before the
        // screen opens because the first fetch already reads it.
        app_->userDefaults()->setObject("onsite_report_duration", 2);
        showScreen(MapSearchViewController::kModeOnsite, latitude, longitude, level);
        // The map ends up 0.01 degrees north of the latitude passed in, so tests that need the
        // exact centre must ask the map for it.
        moveTo(latitude + 0.01, longitude);
    }

    static constexpr std::int32_t kSeeded = standin::OnsiteReportService::kFirstSeededReportId;
};

// Two halves: first the address builder alone, fed with fixed queries, then a real fetch whose
// request is read back from the server.
TEST_F(MapSearchViewControllerOnsiteTest, TheRequestNamesTheSettingsTheBoxAndTheZoom) {
    struct Case {
        const char* name;
        MapOnsiteLayer::Query query;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The box and zoom values, such as -0.125 and 8.75, are exact in binary, so a float prints
    // with six decimals and no rounding noise.
    const auto base = [](const char* wind, const char* temp, const char* distance, std::int64_t period) {
        MapOnsiteLayer::Query query;
        query.unitsWindSpeed = wind;
        query.unitsTemperature = temp;
        query.unitsDistance = distance;
        query.durationIndex = period;
        query.latMin = 53.25f;
        query.latMax = 54.5f;
        query.lonMin = -0.125f;
        query.lonMax = 8.75f;
        query.zoom = 7.5f;
        query.token = "abc";
        query.activity = "Kite";
        return query;
    };
    // The order counts as well as the content, because the result is compared as a vector. Entries
    // 10 and 11, changed below, are tl_token and activity.
    const auto pairs = [](const char* wind, const char* temp, const char* distance, const char* minutes) {
        return std::vector<std::pair<std::string, std::string>>{
            {"units_wind", wind},         {"units_temp", temp},
            {"units_distance", distance}, {"time_start_offset_minutes", minutes},
            {"report_type", "human"},     {"lat_min", "53.250000"},
            {"lat_max", "54.500000"},     {"lon_min", "-0.125000"},
            {"lon_max", "8.750000"},      {"zoom", "7.500000"},
            {"tl_token", "abc"},          {"activity", "Kite"}};
    };
    // Without escaping, the token would split at its ampersand into an extra pair, and the
    // activity would add a second units_wind. The parsed list would then have more than the twelve
    // expected pairs.
    auto hostile = base("0", "0", "0", 0);
    hostile.token = "a&b=c d";
    hostile.activity = "Kite&units_wind=kph";
    auto hostilePairs = pairs("kph", "c", "km", "4320");
    hostilePairs[10].second = "a&b=c d";
    hostilePairs[11].second = "Kite&units_wind=kph";
    // The fourth row pins down the fallbacks: empty unit texts give mph, f and mi, and a duration
    // index past the last one gives 1440 minutes, the same as index 2.
    const Case cases[] = {
        {"metric, last 72 hours", base("0", "0", "0", 0), pairs("kph", "c", "km", "4320")},
        {"knots, 48 hours", base("1", "1", "1", 1), pairs("kts", "f", "mi", "2880")},
        {"m/s, 24 hours", base("2", "0", "1", 2), pairs("mps", "c", "mi", "1440")},
        {"texts that are no index, a late index", base("", "", "", 5), pairs("mph", "f", "mi", "1440")},
        {"values that look like query syntax", hostile, hostilePairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = MapOnsiteLayer::reportSetURL(c.query);
        // The path is appended without a leading slash, so the base address has to end in one.
        const std::string prefix =
            fnd::AppConfig::serverBaseAddress() + "krengine/rest/report/getOnsiteReportSet?";
        // Stops here on a mismatch, because the substr below throws when the address is shorter
        // than the prefix.
        ASSERT_EQ(url.substr(0, prefix.size()), prefix);
        fnd::UrlEscape::Pairs sent;
        // The query is split first and unescaped afterwards, so an escaped ampersand inside a
        // value stays part of that value.
        for (const auto& [key, value] : fnd::UrlEscape::parseQuery(url.substr(prefix.size()))) {
            sent.emplace_back(fnd::UrlEscape::unescape(key), fnd::UrlEscape::unescape(value));
        }
        EXPECT_EQ(sent, c.expected);
    }

    // A real fetch reads the settings and the map's box as it stands.
    const auto defaults = app_->userDefaults();
    // The settings are stored as integers while the query carries unit indexes as text. Here index
    // 1 has to come out as 2880 minutes and as kts.
    defaults->setObject("onsite_report_duration", 1);
    defaults->setObject("units_wind_speed", 1);
    defaults->setObject("tl_token", "secret-token-1");
    defaults->setObject("primaryActivity", "Windsurf");
    // Capturing starts before the screen opens, so the token check at the end also covers the log
    // lines of the first fetch.
    velmora::test::LogCapture log;
    showScreen(MapSearchViewController::kModeOnsite, 54.0, 8.0, 9);
    moveTo(54.01, 8.0);
    // The fetch for the map's region (an earlier one asked for the whole
    // world before the region was restored).
    const auto region = screen_->map()->region();
    // The edge is narrowed to float before printing, as the query holds floats. Near 54
    // neighbouring floats lie about 0.000004 apart, so printing the double could differ in the
    // sixth decimal and the exact text match would fail.
    const auto latMin = fnd::format("%.6f", static_cast<double>(static_cast<float>(
                                                region.center.latitude - region.span.latitudeDelta / 2)));
    // Finds the request by its southern edge, since counting requests would not tell the
    // whole-world fetch from the one for this box.
    const auto forRegion = [&]() -> std::optional<standin::Request> {
        for (const auto& sent : server().recordedRequests(kOnsitePath)) {
            if (sent.queryValue("lat_min") == latMin) {
                return sent;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return forRegion().has_value(); })) << latMin;
    const standin::Request request = *forRegion();
    EXPECT_EQ(request.queryValue("time_start_offset_minutes"), "2880");
    EXPECT_EQ(request.queryValue("units_wind"), "kts");
    EXPECT_EQ(request.queryValue("activity"), "Windsurf");
    EXPECT_EQ(request.queryValue("tl_token"), "secret-token-1");
    // The tolerance leaves room for the float rounding of the sent values.
    EXPECT_NEAR(std::stod(request.queryValue("lat_min")),
                region.center.latitude - region.span.latitudeDelta / 2, 1e-4);
    EXPECT_NEAR(std::stod(request.queryValue("lon_max")),
                region.center.longitude + region.span.longitudeDelta / 2, 1e-4);
    EXPECT_NEAR(std::stod(request.queryValue("zoom")),
                MapSearchViewController::zoomScaleToZoomLevelFractional(screen_->map()->zoomScale()), 1e-4);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("secret-token-1"), std::string::npos) << "the token is never logged: " << line;
    }
}

TEST_F(MapSearchViewControllerOnsiteTest, EachReplyReplacesTheOnsitePinsAndNothingElse) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2})) << ::testing::PrintToString(pinIds());
    const auto first = pins().front();
    EXPECT_NEAR(first->coordinate().latitude, 54.06, 1e-9);
    ASSERT_TRUE(first->title());
    EXPECT_TRUE(first->title()->starts_with("Kite report: ")) << *first->title();
    // The title joins the narrative and the notes with a full stop and two spaces.
    EXPECT_TRUE(first->title()->ends_with(" Cloudy.  Steady onshore, small chop")) << *first->title();
    EXPECT_TRUE(first->subtitle());
    EXPECT_EQ(first->direction(), 245);
    ASSERT_TRUE(first->url());
    EXPECT_NE(first->url()->find("/r/6001"), std::string::npos);

    // An annotation of another layer stays when the pins change.
    auto spot = std::make_shared<OtherLayerAnnotation>();
    // Added before the move, so it has to live through the replacement of three pins by one.
    screen_->map()->addAnnotation(spot);
    moveTo(36.0, -5.6);
    // The one seeded report in the box around 36.0, -5.6 has the id kSeeded + 4.
    ASSERT_TRUE(pinsBecome({kSeeded + 4}));
    const auto all = screen_->map()->annotations();
    EXPECT_NE(std::find(all.begin(), all.end(), spot), all.end());

    // A reply without a list is an area without reports.
    server().setReply(kOnsitePath, {200, R"({"status": {"status_code": 6}})"});
    moveTo(36.01, -5.62);
    ASSERT_TRUE(pinsBecome({}));
}

// A pin near the map's edge: the map moves to show its callout whole, and
// that move must not reload the pins, which would take the selected pin off
// and close the callout the user just opened.
TEST_F(MapSearchViewControllerOnsiteTest, TheMoveThatShowsAPinsCalloutKeepsThePinAndTheCallout) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));
    const auto& map = screen_->map();
    const gfx::Point at = map->convertCoordinateToPoint(pins().front()->coordinate(), map.get());
    const gfx::Rect bounds = map->bounds();
    // Puts the pin 30 points from the left edge. In a view 320 points wide with the pin at x =
    // 100, the new centre is 100 + 160 - 30 = 230, the left edge falls on 70 and the pin on 30.
    const maps::Coordinate center =
        map->convertPointToCoordinate({at.x + bounds.midX() - 30, bounds.midY()}, map.get());
    moveTo(center.latitude, center.longitude);
    // Passing the present count means that no further request is demanded: this just waits until
    // the work in flight is done, so that the count taken below stands still.
    ASSERT_TRUE(allFetchesBack(server().requestCount(kOnsitePath)));
    ASSERT_TRUE(settle());
    // Taken again after the move, because a reply in between may have put new annotation objects
    // on the map. The checks at the end compare the object itself.
    const auto pin = pins().front();
    ASSERT_EQ(pin->report_id(), kSeeded);
    const std::size_t sent = server().requestCount(kOnsitePath);

    map->selectAnnotation(pin, false);
    ASSERT_TRUE(settle());
    const auto callout = map->viewForAnnotation(screen_->calloutLayer().calloutAnnotation());
    ASSERT_TRUE(callout);
    EXPECT_GE(callout->frame().minX(), 10 - 0.01);
    // The pin was placed at 30, so a position beyond 31 proves that the map really moved. Without
    // that, the unchanged request count would prove nothing.
    EXPECT_GT(map->convertCoordinateToPoint(pin->coordinate(), map.get()).x, 30 + 1);
    EXPECT_EQ(server().requestCount(kOnsitePath), sent);
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<maps::Annotation>>{pin});
    // Compares pointers, so a reload that put an equal report in its place would fail here.
    EXPECT_EQ(pins().front(), pin);
}

// The device's dot at a pin's place lies under the pin, whose wind number
// it would cover: also under the pins of a reply that came after the fix.
TEST_F(MapSearchViewControllerOnsiteTest, TheDevicesDotLiesUnderThePins) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));
    const auto& map = screen_->map();
    map->setShowsUserLocation(true);
    // The location provider is shared by the whole process. The guard resets it even when an
    // ASSERT leaves the test early, so the fix does not leak into other tests.
    const fnd::ScopeGuard noFix([] { maps::LocationProvider::shared().reset(); });
    maps::Location here;
    here.coordinate = pins().front()->coordinate();
    maps::LocationProvider::shared().deliverLocation(here);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return map->viewForAnnotation(map->userLocation()) != nullptr; }));
    const auto dot = map->viewForAnnotation(map->userLocation());
    // The next reply's pins come after the dot.
    const std::size_t sent = server().requestCount(kOnsitePath);
    const maps::Coordinate centre = map->centerCoordinate();
    moveTo(centre.latitude + 0.001, centre.longitude);
    // One request more than before the move makes sure that the pins checked below come from a
    // reply handled after the dot was on the map.
    ASSERT_TRUE(allFetchesBack(sent + 1));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(pins().empty());
    const auto& siblings = dot->superview()->subviews();
    const auto indexOf = [&](const std::shared_ptr<ui::View>& view) {
        // A view that is not in the list gets the list's size as its index, so the order means
        // something only once both views are known to share a superview.
        return std::distance(siblings.begin(), std::find(siblings.begin(), siblings.end(), view));
    };
    for (const auto& pin : pins()) {
        const auto pinView = map->viewForAnnotation(pin);
        ASSERT_TRUE(pinView);
        EXPECT_EQ(pinView->superview(), dot->superview());
        EXPECT_LT(indexOf(dot), indexOf(pinView)) << "report " << pin->report_id();
    }
}

TEST_F(MapSearchViewControllerOnsiteTest, AMalformedOrMissingReplyLeavesThePinsAsTheyWere) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));
    // Holds the annotation objects, not just their ids, so pins taken off and rebuilt with the
    // same ids would count as a change.
    const auto before = pins();

    struct Case {
        const char* name;
        standin::Fault fault;
    };
    const Case cases[] = {
        {"bytes that are not JSON", {.malformedBody = true}},
        {"an error page", {.httpStatus = 503}},
        {"no reply at all", {.dropConnection = true}},
    };
    std::size_t sent = server().requestCount(kOnsitePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().injectFault(kOnsitePath, c.fault);
        // A fresh capture for each case, so that the exception line of the case before cannot end
        // the wait early.
        velmora::test::LogCapture log;
        // The layer's own fetch, as a refresh of the same box asks for it.
        screen_->onsiteLayer().fetchReports();
        ASSERT_TRUE(fetched(++sent, log, "onsite_report_exception: "));
        // Lets work still queued on the main loop run, so that a late removal of the pins would
        // show in the comparison.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(pins(), before);
        server().clearFaults();
    }
}

TEST_F(MapSearchViewControllerOnsiteTest, AReplyForAnOlderRegionIsDropped) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));

    // The German Bight's answer is slow; the user has moved on to Tarifa.
    server().injectFault(kOnsitePath, {.held = true, .times = 1});
    const std::size_t sent = server().requestCount(kOnsitePath);
    screen_->onsiteLayer().fetchReports();
    // The map may move only once the held reply is known to be the older region's. Otherwise the
    // hold could catch the newer fetch instead.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    screen_->map()->setCenterCoordinate({36.0, -5.6}, false);
    fnd::MainLoop::main().runPending();
    advance(0.05);
    // The newer pins must be up before the old reply is let go. If it were applied, it would
    // visibly replace them with the three pins of the first region.
    ASSERT_TRUE(pinsBecome({kSeeded + 4}));
    server().releaseHeldReplies();
    // Two requests since the count was taken: the held one and the one for the new region.
    ASSERT_TRUE(allFetchesBack(sent + 2));
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(pinIds(), std::vector<std::int32_t>{kSeeded + 4});
}

// The pins of a fetch started before a change of mode have no place on the
// other mode's map, however late they come.
TEST_F(MapSearchViewControllerOnsiteTest, AReplyAfterAChangeOfModeIsDropped) {
    showOnsite(54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));

    server().injectFault(kOnsitePath, {.held = true, .times = 1});
    const std::size_t sent = server().requestCount(kOnsitePath);
    screen_->onsiteLayer().fetchReports();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    applyMode(MapSearchViewController::kModeWindObs);
    server().releaseHeldReplies();
    // The held fetch is the one request that has to be back here. Its late answer must not put
    // pins on the new mode's map.
    ASSERT_TRUE(allFetchesBack(sent + 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen_->mode(), MapSearchViewController::kModeWindObs);
    EXPECT_TRUE(pins().empty());
}

TEST_F(MapSearchViewControllerOnsiteTest, TheReplyBuildsEachPinFromItsReport) {
    // The test before shows this mode's map without onsite pins, so those found below come from
    // the direct setReports calls.
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    // Reports 13 and 14 and the bare string lack a usable latitude or are no object. Report 15
    // lies at 0, 0, which is a real position and must not be taken for a missing one; its unknown
    // zone does not cost it the pin either.
    const auto reports = nlohmann::json::parse(R"([
        {"lat": "54.5", "lon": 8.25, "narrative": "Light wind", "notes": "Gusty", "onsite_report_id": 11,
         "avg": 12.5, "wind_dir": 355, "short_url": "http://x/r/11",
         "timestamp_local": "2026-07-01 14:30:00", "timezone": "UTC"},
        {"lat": 54.6, "lon": 8.3, "narrative": "Light wind", "notes": null, "onsite_report_id": 12,
         "wind_dir": 3000000000},
        {"lat": "north", "lon": 8.3, "narrative": "nowhere", "onsite_report_id": 13},
        {"lon": 8.3, "narrative": "no latitude", "onsite_report_id": 14},
        "not a report",
        {"lat": 0, "lon": 0, "narrative": "Null Island", "onsite_report_id": 15, "timezone": "Mars/Base"}
    ])");
    screen_->onsiteLayer().setReports(reports);
    const auto shown = pins();
    ASSERT_EQ(pinIds(), (std::vector<std::int32_t>{11, 12, 15})) << "reports without a place have no pin";

    const auto& full = *shown[0];
    EXPECT_EQ(full.coordinate().latitude, 54.5) << "a position in text form";
    EXPECT_EQ(full.title(), "Light wind.  Gusty");
    EXPECT_FLOAT_EQ(full.avg(), 12.5f);
    EXPECT_EQ(full.direction(), 355);
    EXPECT_EQ(full.url(), "http://x/r/11");
    EXPECT_TRUE(full.subtitle());

    const auto& bare = *shown[1];
    EXPECT_EQ(bare.title(), "Light wind.");
    EXPECT_TRUE(full.hasWind());
    // The average reads 0 both for calm and for a missing value, so hasWind is what tells them
    // apart. This report has a wind_dir but no avg.
    EXPECT_FALSE(bare.hasWind()) << "no wind given";
    EXPECT_EQ(bare.avg(), 0.0f);
    EXPECT_EQ(bare.direction(), 0) << "a direction beyond any 32-bit integer reads as none";
    EXPECT_FALSE(bare.url());
    // The subtitle shows the report's time, and this report carries none.
    EXPECT_FALSE(bare.subtitle());
    EXPECT_EQ(shown[2]->title(), "Null Island.");

    // A null pointer becomes a JSON null here, which clears the pins just as an empty area does.
    screen_->onsiteLayer().setReports(nullptr);
    EXPECT_TRUE(pins().empty());
}

// A report's time is the local time where it was made, in that place's
// zone: the pin shows it so on a device in any zone.
TEST_F(MapSearchViewControllerOnsiteTest, AReportShowsTheTimeItWasMadeInItsZoneWhateverTheDevicesZone) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    // Zone names of the Etc family have their sign reversed: Etc/GMT+8 is eight hours behind UTC,
    // hence the GMT-8 expected below.
    const auto reports = nlohmann::json::parse(R"([
        {"lat": 37.8, "lon": -122.45, "narrative": "Bay", "onsite_report_id": 21,
         "timestamp_local": "2026-07-01 20:50:26", "timezone": "Etc/GMT+8"},
        {"lat": 54.5, "lon": 8.25, "narrative": "Bight", "onsite_report_id": 22,
         "timestamp_local": "2026-07-01 14:30:00", "timezone": "UTC"},
        {"lat": 54.6, "lon": 8.3, "narrative": "Nowhere known", "onsite_report_id": 23,
         "timestamp_local": "2026-07-01 09:05:00", "timezone": "Mars/Base"}
    ])");
    for (const char* deviceZone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(deviceZone);
        const auto zone = fnd::TimeZone::named(deviceZone);
        ASSERT_TRUE(zone);
        fnd::TimeZone::setDeviceForTests(*zone);
        // Made anew in each round, so the device's own zone comes back even if an ASSERT leaves
        // the loop.
        fnd::ScopeGuard restoreZone([] { fnd::TimeZone::setDeviceForTests(std::nullopt); });
        // Called again under each device zone, so that the subtitles are built while that zone is
        // in force.
        screen_->onsiteLayer().setReports(reports);
        const auto shown = pins();
        ASSERT_EQ(shown.size(), 3u);
        // Dereferencing an empty optional is undefined, so a missing subtitle has to stop the test
        // here.
        ASSERT_TRUE(shown[0]->subtitle() && shown[1]->subtitle() && shown[2]->subtitle());
        EXPECT_THAT(*shown[0]->subtitle(), testing::HasSubstr("8:50:26 PM GMT-8"));
        // Converted to the device's zone, 14:30 UTC in July would read 4:30 PM in Berlin or 10:30
        // AM in New York, so this text holds in all three rounds only without conversion.
        EXPECT_THAT(*shown[1]->subtitle(), testing::HasSubstr("2:30:00 PM"));
        // A zone the report names but nobody knows: its time as it came, in
        // the device's zone.
        EXPECT_THAT(*shown[2]->subtitle(), testing::HasSubstr("9:05:00 AM"));
    }
}

TEST_F(MapSearchViewControllerOnsiteTest, APostedReportZoomsToTheUserOnce) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    const auto defaults = app_->userDefaults();
    maps::Location here;
    here.coordinate = {54.32, 10.14};
    screen_->map()->userLocation()->setLocation(here);
    defaults->setObject("ONSITE_REPORT_SHOULD_ZOOM_TO_CURRENT_LOCATION", true);

    // An empty list is enough: the zoom hangs on the stored flag and the user's location, not on
    // any report in the reply.
    screen_->onsiteLayer().setReports(nlohmann::json::array());
    advance(1);
    fnd::MainLoop::main().runPending();
    const auto region = screen_->map()->region();
    EXPECT_NEAR(region.center.latitude, 54.32, 1e-3);
    EXPECT_NEAR(region.center.longitude, 10.14, 1e-3);
    EXPECT_LT(region.span.latitudeDelta, 0.06) << "a span of 0.05 degrees, fitted to the view";
    EXPECT_LT(region.span.longitudeDelta, 0.06);
    EXPECT_FALSE(defaults->boolForKey("ONSITE_REPORT_SHOULD_ZOOM_TO_CURRENT_LOCATION"));
    // A second suite opened on the same file reads what was stored, not the values the first one
    // holds in memory.
    EXPECT_FALSE(
        fnd::SettingsSuite(defaults->filePath()).boolForKey("ONSITE_REPORT_SHOULD_ZOOM_TO_CURRENT_LOCATION"))
        << "written to storage";

    // Puts the map back at longitude 8.0. If the flag were still set, the next reply would take it
    // to 10.14 again.
    screen_->map()->setCenterCoordinate({54.0, 8.0}, 7.0, false);
    screen_->onsiteLayer().setReports(nlohmann::json::array());
    advance(1);
    EXPECT_NEAR(screen_->map()->region().center.longitude, 8.0, 1e-3) << "only once";
}

TEST_F(MapSearchViewControllerOnsiteTest, TheBubbleAddressRoundsSpeedAndDirection) {
    struct Case {
        float average;
        std::int32_t direction;
        double scale;
        const char* query;
    };
    // Speed goes to the nearest whole number with halves up, so 12.5 gives 13 and 12.49 gives 12.
    // Directions fit adding 5, dividing by 10 and dropping the remainder: 344 becomes 349, then
    // 34, then 340. The largest integer rounds to 2147483650, which needs more than 32 bits. The
    // scale is left out at 1.0 and 1.5.
    const Case cases[] = {
        {12.5f, 355, 2.0, "s=13&d=360&sc=2"},
        {12.49f, 344, 2.0, "s=12&d=340&sc=2"},
        {12.49f, 344, 1.0, "s=12&d=340"},
        {0.0f, 4, 3.0, "s=0&d=0&sc=3"},
        {7.5f, 5, 1.5, "s=8&d=10"},
        {-0.4f, -4, 1.0, "s=0&d=0"},
        // The server's numbers beyond what the address can carry: no speed,
        // and the direction rounded without overflowing.
        {1e30f, 90, 1.0, "s=0&d=90"},
        {std::numeric_limits<float>::quiet_NaN(), 90, 1.0, "s=0&d=90"},
        {-std::numeric_limits<float>::infinity(), 90, 1.0, "s=0&d=90"},
        {3.0f, std::numeric_limits<std::int32_t>::max(), 1.0, "s=3&d=2147483650"},
        {3.0f, std::numeric_limits<std::int32_t>::min(), 1.0, "s=3&d=-2147483640"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(MapOnsiteLayer::bubbleURL(c.average, c.direction, c.scale),
                  fnd::AppConfig::webHost() + "cgi-bin/bubble?" + c.query);
    }
}

TEST_F(MapSearchViewControllerOnsiteTest, ABubbleIsLoadedOnceCachedAndReused) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    auto report = std::make_shared<OnsiteReportAnnotation>();
    report->setHasWind(true);
    report->setAvg(17.4f);
    report->setDirection(244);
    report->setCoordinate({54.0, 8.0});
    // Other readings with the same rounded result: 17.4 and 16.6 both give 17, 244 and 236 both
    // give 240. Both reports therefore share one address and one cache entry.
    auto twin = std::make_shared<OnsiteReportAnnotation>();
    twin->setHasWind(true);
    twin->setAvg(16.6f);
    twin->setDirection(236);
    const std::string url = MapOnsiteLayer::bubbleURL(17.4f, 244, fnd::Device::scale());
    const std::string key = NSString::MD5Hash(url);
    ASSERT_EQ(key.size(), 32u);
    // The bubble must not be cached yet, or the request count below would stay at zero.
    ASSERT_FALSE(FTWCache::objectForKey(key));

    auto view = GenericAnnotationView::initWithAnnotation(report, "onsiteReportPin");
    screen_->setOnsitePinImage(*view, *report);
    EXPECT_FALSE(view->image()) << "no picture until the bubble comes";
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->scale(), fnd::Device::scale());
    const auto cached = FTWCache::objectForKey(key);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(gfx::Image::fromData(*cached));
    EXPECT_EQ(server().requestCount(kBubblePath), 1u);
    // The sc=2 shows that the device's scale is 2 in these tests, which is why the address further
    // down can pass 2 directly.
    EXPECT_EQ(server().recordedRequests(kBubblePath).back().rawQuery, "s=17&d=240&sc=2");

    auto second = GenericAnnotationView::initWithAnnotation(twin, "onsiteReportPin");
    screen_->setOnsitePinImage(*second, *twin);
    // Runs just what is already queued, without waiting for the network: a cached bubble has to be
    // there by then.
    fnd::MainLoop::main().runPending();
    ASSERT_TRUE(second->image());
    EXPECT_EQ(second->image()->pngData(), view->image()->pngData());
    EXPECT_EQ(server().requestCount(kBubblePath), 1u) << "the cached bubble needs no request";

    // A bubble that is not a picture is neither shown nor kept; the next
    // view asks again.
    report->setAvg(3);
    const std::string brokenKey = NSString::MD5Hash(MapOnsiteLayer::bubbleURL(3, 244, 2));
    server().setReply(kBubblePath, {200, "<html>busy</html>", "text/html"});
    auto third = GenericAnnotationView::initWithAnnotation(report, "onsiteReportPin");
    velmora::test::LogCapture log;
    screen_->setOnsitePinImage(*third, *report);
    // A rejected picture changes nothing in the view, so the log line is the sign that the reply
    // has been handled.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const auto& line) { return line.find("is no image") != std::string::npos; });
    }));
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(third->image());
    EXPECT_FALSE(FTWCache::objectForKey(brokenKey));

    // A report without wind gets no bubble, which would read as calm from
    // the north, but the application's own pin at once.
    const std::size_t asked = server().requestCount(kBubblePath);
    // No wind is set on this report, which leaves it in the state of one that came without an
    // average.
    auto calm = std::make_shared<OnsiteReportAnnotation>();
    auto fourth = GenericAnnotationView::initWithAnnotation(calm, "onsiteReportPin");
    screen_->setOnsitePinImage(*fourth, *calm);
    fnd::MainLoop::main().runPending();
    ASSERT_TRUE(fourth->image());
    EXPECT_EQ(fourth->image()->pngData(), gfx::Image::named("onsite_pin_without_wind")->pngData());
    EXPECT_EQ(server().requestCount(kBubblePath), asked);
}

// The screen as the selection layer completes it: onsite pins get a pin
// view that shows the report's bubble.
class BubblePinScreen : public MapSearchViewController {
public:
    using MapSearchViewController::MapSearchViewController;

    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView& mapView,
                             const std::shared_ptr<maps::Annotation>& annotation) override {
        // The null check comes first because the base class gets whatever is not an onsite report,
        // null included. Unlike the exact match in pins(), this cast also accepts subclasses.
        if (annotation && dynamic_cast<const OnsiteReportAnnotation*>(annotation.get())) {
            auto view = GenericAnnotationView::initWithAnnotation(annotation, "onsiteReportPin");
            // The view is returned before its bubble has arrived; the picture is set on it later
            // unless it is cached.
            setOnsitePinImage(*view, static_cast<const OnsiteReportAnnotation&>(*annotation));
            return view;
        }
        return MapSearchViewController::mapViewViewForAnnotation(mapView, annotation);
    }
};

TEST_F(MapSearchViewControllerOnsiteTest, TheMapShowsTheLegendBarAndTheBubbles) {
    // Takes the place of the fixture's screen, so it has to happen before showScreen, and the
    // application has to be pointed at the new one as well.
    screen_ = fnd::make<BubblePinScreen>();
    screen_->setInterfaceFileName("MapSearchViewController");
    app_->setMapSearchViewController(screen_);
    app_->userDefaults()->setObject("onsite_reports", 1);
    app_->userDefaults()->setObject("onsite_report_duration", 2);
    showScreen(MapSearchViewController::kModeCustomize, 54.1, 8.2, 8);
    ASSERT_TRUE(pinsBecome({kSeeded, kSeeded + 1, kSeeded + 2}));
    // Bubbles load on their own after the pins are up. all_of also holds for an empty list, so the
    // wait for the three pins has to come first.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
        const auto shown = pins();
        return std::all_of(shown.begin(), shown.end(), [&](const auto& pin) {
            const auto view = screen_->map()->viewForAnnotation(pin);
            return view && view->image();
        });
    }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(screen_->legendLayer().bar() && !screen_->legendLayer().bar()->isHidden());

    ui::Driver driver(window_);
    // Two pixels per point, which is why window positions are doubled below before pixels are
    // read.
    const auto image = driver.screenshot(2);
    ASSERT_TRUE(image);
    const auto dir = velmora::test::TempHome::makeTemporaryFolder("velmora-onsite-render");
    EXPECT_TRUE(image->writePng(dir / "map-legend-onsite.png"));

    // The bar: black at its left end, below the symbols; the texts are drawn.
    const gfx::Point barCorner = screen_->legendLayer().bar()->convertPointToView({2, 42}, nullptr);
    EXPECT_TRUE(pixelIs(*image, static_cast<int>(barCorner.x * 2), static_cast<int>(barCorner.y * 2),
                        gfx::Color::blackColor(), 8))
        << describePixel(*image, static_cast<int>(barCorner.x * 2), static_cast<int>(barCorner.y * 2));
    EXPECT_TRUE(driver.findByText("Weather Station"));

    // A bubble: its white body left of the centre where the pin stands.
    const auto pinView = screen_->map()->viewForAnnotation(pins().front());
    const gfx::Rect bubble = pinView->convertRectToView(pinView->bounds(), nullptr);
    int white = 0;
    // Starts 6 pixels inside the view at the top and sides and stops 20 short of its bottom, so
    // the edges do not count.
    for (int y = static_cast<int>(bubble.minY() * 2) + 6; y < static_cast<int>(bubble.maxY() * 2) - 20; ++y) {
        for (int x = static_cast<int>(bubble.minX() * 2) + 6; x < static_cast<int>(bubble.maxX() * 2) - 6;
             ++x) {
            white += pixelIs(*image, x, y, gfx::Color::whiteColor(), 12) ? 1 : 0;
        }
    }
    // At two pixels per point, 200 pixels are 50 square points of near-white.
    EXPECT_GT(white, 200) << "the bubble's white body is drawn";
}

} // namespace map_search_view_controller_onsite_test
