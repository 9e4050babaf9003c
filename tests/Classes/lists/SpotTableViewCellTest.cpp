/*
 * Checks how a station's list row turns a spot record into texts, colours, an arrow, a layout and
 * a graph picture. The tests overlay a few fields on a complete base record, fill a cell from it
 * and read the cell's views back. Filling a cell also starts a graph load on a queue, and tests
 * that need its outcome run the main loop until no work is left. Unit and time settings, device
 * idiom and orientation are shared state, so cases that depend on them write them before filling a
 * cell.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/lists/SpotTableViewCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Spot.h"
#include "ListsScreenTest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Renderer.h"

namespace station_cell_test {

// Lays `row` over a complete station, so a test names only the fields it is about. A null in `row`
// replaces the base value with null rather than dropping the key, which is how the cases express a
// missing reading. An empty `row` leaves the base as it is, and its null timestamp means no time
// is shown.
std::shared_ptr<Spot> stationRecord(fnd::Value row) {
    fnd::Value base = {{"spot_id", 4242},     {"name", "Crissy Field"}, {"type", 1},   {"provider", 1},
                       {"spot_status", 1},    {"wind_desc", "NW"},      {"avg", 12.0}, {"dir", 315},
                       {"atemp", 15.0},       {"distance", 3.4},        {"lat", 37.8}, {"lon", -122.45},
                       {"timestamp", nullptr}};
    for (auto& [key, value] : row.items()) {
        base[key] = value;
    }
    return Spot::initWithDictionary(base);
}

// A reading `secondsAgo` before the test clock's now, as the server writes it.
std::string timestampAgo(double secondsAgo) {
    // The digits are written in UTC and the appended "+00" says so. The zone must be there: a cell
    // given a time without one shows an empty label.
    const fnd::DateFormatter writer("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc());
    return writer.format(fnd::Clock::now() - secondsAgo) + "+00";
}

// Gives each test kilometres and Celsius to start from, a queue for graph loads, and an orderly
// end to loads a test leaves behind. Tests that want other settings overwrite them afterwards.
class SpotTableViewCellTest : public velmora::test::ListsScreenTest {
protected:
    void SetUp() override {
        ListsScreenTest::SetUp();
        api->saveSettingsValue(0, "units_distance");
        api->saveSettingsValue(0, "units_temperature");
    }

    std::shared_ptr<SpotTableViewCell> filledCell(const Spot& spot) {
        auto cell = SpotTableViewCell::initWithStyle(ui::TableViewCellStyle::Default, "SpotCell");
        // The load's callback holds the cell weakly, so a pending graph does not keep a dropped
        // cell alive: once the test lets go of it, lock() returns null, just as for a row that is
        // no longer shown. Capturing the shared pointer would hide that case.
        std::weak_ptr<SpotTableViewCell> weak = cell;
        cell->loadSpotDataForCell(
            spot, [weak] { return weak.lock(); }, queue_);
        cell->layoutIfNeeded();
        return cell;
    }

    static bool waitForGraphs() {
        // Runs the main loop instead of sleeping, so work that has to finish on it can do so while
        // the test waits. Tests that go on to look at a picture assert the result.
        return fnd::MainLoop::main().pumpUntil([] { return fnd::MainLoop::main().workInFlight() == 0; });
    }

    void TearDown() override {
        // The order matters: cancel first so that waiting loads drop out, then wait for work still
        // in flight, and only then let the base class tear down the surroundings, such as the
        // server, that a running load may still use.
        queue_.cancelAllOperations();
        waitForGraphs();
        ListsScreenTest::TearDown();
    }

    // Set when the fixture is constructed, which GoogleTest does afresh for each test and before
    // SetUp, so SetUp can already save settings through it.
    std::shared_ptr<KRAPI> api = KRAPI::sharedKRAPI();
    fnd::OperationQueue queue_{"station cell test", 2};
};

TEST_F(SpotTableViewCellTest, FillsItsLabelsFromTheRecord) {
    struct Case {
        const char* name;
        fnd::Value row;
        int temperatureSetting;
        int distanceSetting;
        // The temperature appears only behind a direction: a null `dir` leaves plain "NW" although
        // the base record has 15 degrees. A missing temperature alone keeps the direction and the
        // space after it, hence "NW (90°) " with its trailing blank.
        std::string windDesc, speed;
        bool speedHidden;
        // Follows the provider in these cases: gold for 1, white for 2 and 5, pale blue for 100
        // and 101.
        gfx::Color speedColour;
        // The image name tells a direction of 0 from no direction. Both have rotation 0, but the
        // first expects an arrow and the second a dot.
        std::string arrow, status, distance;
        double rotation;
    };
    // A quarter turn serves two cases: an arrow for 90 degrees, and the symbol of a station that
    // is down, which is turned by this much whatever its direction; the base record's is 315.
    const double quarter = std::numbers::pi / 2;
    // The expected numbers match adding a half and cutting off the fraction: 7.5 gives 8, -0.4
    // gives 0, and -2.6 becomes -2.1 and then -2, not -3. The unit settings change only the
    // suffix, so 59.4 reads 59°F and 3.4 reads 3 km or 3 mi without conversion. A value too large
    // for its integer must act like a missing one: 3000000000 is above 2147483647, the largest
    // signed 32-bit number, so that direction gives a dot.
    const std::vector<Case> cases = {
        {"full reading, own network, rounded half up",
         {{"avg", 7.5}, {"atemp", -2.6}},
         0,
         0,
         "NW (315°) -2°C",
         "8",
         false,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_arrow_premium.png",
         "",
         "3 km away",
         315.0 / 180 * std::numbers::pi},
        {"no-value marks: no speed, no direction, no temperature",
         {{"avg", nullptr}, {"dir", nullptr}, {"atemp", nullptr}},
         0,
         1,
         "NW",
         "",
         true,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_dot_premium.png",
         "",
         "3 mi away",
         0},
        {"a missing temperature alone keeps the direction",
         {{"provider", 2}, {"avg", -0.4}, {"atemp", nullptr}, {"dir", 90}},
         1,
         0,
         "NW (90°) ",
         "0",
         false,
         gfx::Color::whiteColor(),
         "cell_arrow_standard.png",
         "",
         "3 km away",
         quarter},
        {"Fahrenheit",
         {{"provider", 2}, {"atemp", 59.4}, {"dir", 0}},
         1,
         0,
         "NW (0°) 59°F",
         "12",
         false,
         gfx::Color::whiteColor(),
         "cell_arrow_standard.png",
         "",
         "3 km away",
         0},
        {"down: the symbol turned, no speed, no direction",
         {{"spot_status", 4}, {"avg", 20.0}},
         0,
         0,
         "NW",
         "",
         true,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_down_standard.png",
         "",
         "3 km away",
         quarter},
        {"late user spot without direction",
         {{"provider", 101}, {"type", 101}, {"spot_status", 7}, {"dir", nullptr}},
         0,
         0,
         "NW",
         "12",
         false,
         gfx::Color::withRGB255(147, 165, 212),
         "cell_dot_nowcast",
         "Station is late.",
         "3 km away",
         0},
        {"nowcast point with direction",
         {{"provider", 100}, {"type", 100}, {"dir", 180}},
         0,
         0,
         "NW (180°) 15°C",
         "12",
         false,
         gfx::Color::withRGB255(147, 165, 212),
         "cell_arrow_nowcast",
         "",
         "3 km away",
         std::numbers::pi},
        {"a missing distance shows none",
         {{"distance", nullptr}},
         0,
         0,
         "NW (315°) 15°C",
         "12",
         false,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_arrow_premium.png",
         "",
         "",
         315.0 / 180 * std::numbers::pi},
        {"numbers no integer holds show as missing",
         {{"avg", 1e30}, {"atemp", -1e30}, {"distance", 1e30}},
         0,
         0,
         "NW (315°) ",
         "",
         true,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_arrow_premium.png",
         "",
         "",
         315.0 / 180 * std::numbers::pi},
        {"a direction no 32-bit integer holds shows as none",
         {{"dir", 3000000000.0}},
         0,
         0,
         "NW",
         "12",
         false,
         gfx::Color::withRGB255(210, 180, 0),
         "cell_dot_premium.png",
         "",
         "3 km away",
         0},
        {"other providers without direction get the plain dot",
         {{"provider", 5}, {"dir", nullptr}},
         0,
         0,
         "NW",
         "12",
         false,
         gfx::Color::whiteColor(),
         "cell_dot_pdd.png",
         "",
         "3 km away",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved before the cell is filled, because the texts are made during the fill. Every case
        // writes both settings, so none depends on the one before it.
        api->saveSettingsValue(c.temperatureSetting, "units_temperature");
        api->saveSettingsValue(c.distanceSetting, "units_distance");
        const auto spot = stationRecord(c.row);
        const auto cell = filledCell(*spot);
        EXPECT_EQ(cell->spotNameLabel()->text(), "Crissy Field");
        EXPECT_EQ(cell->windDescLabel()->text(), c.windDesc);
        EXPECT_EQ(cell->windSpeedLabel()->text(), c.speed);
        EXPECT_EQ(cell->windSpeedLabel()->isHidden(), c.speedHidden);
        // A hidden label's colour does not matter, so it is checked only when shown. The static
        // function below must give the expected colour in every case, even for a station that is
        // down and shows no speed.
        if (!c.speedHidden) {
            EXPECT_EQ(cell->windSpeedLabel()->textColor(), c.speedColour);
        }
        EXPECT_EQ(SpotTableViewCell::getWindspeedTextColor(*spot), c.speedColour);
        EXPECT_EQ(cell->arrowImageName(), c.arrow);
        EXPECT_EQ(cell->statusLabel()->text(), c.status);
        EXPECT_EQ(cell->distanceLabel()->text(), c.distance);
        // atan2 recovers the angle from the transform between -pi and pi, so the expected angle is
        // brought into the same range. For 315 degrees, 5.498 less a full turn of 6.283 is -0.785;
        // comparing with 5.498 directly would fail.
        EXPECT_NEAR(std::atan2(cell->arrowImageView()->transform().b, cell->arrowImageView()->transform().a),
                    std::remainder(c.rotation, 2 * std::numbers::pi), 1e-5);
    }
}

TEST_F(SpotTableViewCellTest, ShowsTheAgeOrTheTimeByTheSetting) {
    struct Case {
        const char* name;
        std::optional<int> timeDisplay;
        fnd::Value timestamp;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"absent setting: relative age", std::nullopt, timestampAgo(300), "5 min ago"},
        {"0: relative age in hours", 0, timestampAgo(2 * 3600), "2 hr ago"},
        {"0: a time without its zone shows nothing", 0, "2014-03-05 14:05:00", ""},
        {"1: day, month and time with pm", 1, "2014-03-05 14:05:00-08", "5 Mar 2:05pm"},
        {"1: morning with am", 1, "2014-12-25 09:30:00-08", "25 Dec 9:30am"},
        {"a JSON null shows nothing", 1, nullptr, ""},
        {"too short to read shows nothing", 1, "2014-03-05", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.timeDisplay) {
            api->saveSettingsValue(*c.timeDisplay, "time_display");
        } else {
            // Saving a null value stands for a setting that was never made. Skipping the save
            // instead would let a value stored earlier decide the outcome.
            api->saveSettingsValue(fnd::Value(), "time_display");
        }
        const auto spot = stationRecord({{"timestamp", c.timestamp}});
        // This cell lives only until the end of the statement, while its graph load may still be
        // pending. The weak pointer in filledCell covers that.
        EXPECT_EQ(filledCell(*spot)->timestampLabel()->text(), c.shown);
        EXPECT_EQ(SpotTableViewCell::getTimestampDisplay(spot->timestamp()), c.shown);
    }
    // A station that is down shows no time, also on a refresh.
    api->saveSettingsValue(1, "time_display");
    const auto down = stationRecord({{"spot_status", 4}, {"timestamp", "2014-03-05 14:05:00-08"}});
    // Filled from a working station first, so the label has a text that the refresh must clear.
    // Both records carry the same time and differ only in status, so the empty label can come only
    // from the status.
    const auto cell = filledCell(*stationRecord({{"timestamp", "2014-03-05 14:05:00-08"}}));
    EXPECT_EQ(cell->timestampLabel()->text(), "5 Mar 2:05pm");
    cell->updateTimestamp(*down);
    EXPECT_EQ(cell->timestampLabel()->text(), "");
}

TEST_F(SpotTableViewCellTest, LaysOutPhoneAndTablet) {
    const auto phone = filledCell(*stationRecord({}));
    EXPECT_EQ(phone->dataView()->frame(), gfx::Rect(100, 5, 220, 80));
    // Without a time the name takes the line.
    EXPECT_EQ(phone->spotNameLabel()->frame(), gfx::Rect(0, 0, 220, 18));
    // Starts at 18, right where the name's line of height 18 ends.
    EXPECT_EQ(phone->windDescLabel()->frame(), gfx::Rect(0, 18, 220, 16));
    EXPECT_EQ(phone->statusLabel()->frame(), gfx::Rect(66, 50, 140, 22));
    EXPECT_EQ(phone->timestampLabel()->frame(), gfx::Rect(225, 0, 80, 20));
    EXPECT_FALSE(phone->forecastGraphImageView());

    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    // Puts the idiom back even when the ASSERT below leaves the test early; otherwise later tests
    // would run as on a tablet.
    const fnd::ScopeGuard phoneAgain([] { fnd::Device::setIdiom(fnd::DeviceIdiom::Phone); });
    auto tablet = SpotTableViewCell::initWithStyle(ui::TableViewCellStyle::Default, "SpotCell");
    tablet->setFrame({0, 0, 768, 80});
    tablet->layoutIfNeeded();
    // The forecast graph's view exists on the tablet only; the phone cell above has none. The
    // ASSERT guards the frame read below against a null view.
    ASSERT_TRUE(tablet->forecastGraphImageView());
    EXPECT_EQ(tablet->dataView()->frame().width(), 308);
    EXPECT_EQ(tablet->forecastGraphImageView()->frame().origin.x, 418);
}

// In a list, as the wind list shows it: with its disclosure mark, at the
// width of the list's row.
std::shared_ptr<SpotTableViewCell> listRow(double width) {
    auto cell = SpotTableViewCell::initWithStyle(ui::TableViewCellStyle::Default, "SpotCell");
    cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    cell->setFrame({0, 100, width, SpotTableViewCell::kRowHeight});
    return cell;
}

// The time shows whole, the clock's time with its am or pm too, and the
// name runs up to it: two stations of one place, whose names differ only
// after the first words, read apart wherever the row leaves room.
TEST_F(SpotTableViewCellTest, TheTimeShowsWholeAndTheNameRunsUpToIt) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        double rowWidth;
        int timeDisplay;
        bool nameWhole;
    };
    const auto upright = fnd::InterfaceOrientation::Portrait;
    const auto sideways = fnd::InterfaceOrientation::LandscapeLeft;
    // The clock's text, "17 Dec 12:40pm", is longer than "5 min ago". In a 320 point row that
    // costs the name its end, the one case where it may be cut; from 568 points on both fit.
    const std::vector<Case> cases = {
        {"phone, the age", fnd::DeviceIdiom::Phone, upright, 320, 0, true},
        {"phone, the clock", fnd::DeviceIdiom::Phone, upright, 320, 1, false},
        {"phone sideways, the clock", fnd::DeviceIdiom::Phone, sideways, 568, 1, true},
        {"tablet, the age", fnd::DeviceIdiom::Tablet, upright, 768, 0, true},
        {"tablet, the clock", fnd::DeviceIdiom::Tablet, upright, 768, 1, true},
        {"tablet sideways, the clock", fnd::DeviceIdiom::Tablet, sideways, 1024, 1, true},
    };
    const velmora::test::HeldDevice phone(fnd::DeviceIdiom::Phone, upright);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        api->saveSettingsValue(c.timeDisplay, "time_display");
        // The clock cases use a fixed time so the text is known in full. The age cases count 300
        // seconds back from the test clock, which gives 5 minutes.
        const auto spot = stationRecord({{"name", "Saint Tamena Pier"},
                                         {"timestamp", c.timeDisplay ? fnd::Value("2014-12-17 12:40:00-08")
                                                                     : fnd::Value(timestampAgo(300))}});
        const auto cell = listRow(c.rowWidth);
        std::weak_ptr<SpotTableViewCell> weak = cell;
        cell->loadSpotDataForCell(
            *spot, [weak] { return weak.lock(); }, queue_);
        const auto window = showWindow();
        window->addSubview(cell);
        window->layoutIfNeeded();

        const auto& time = *cell->timestampLabel();
        const auto& name = *cell->spotNameLabel();
        ASSERT_EQ(time.text(), c.timeDisplay ? "17 Dec 12:40pm" : "5 min ago");
        EXPECT_FALSE(time.isTruncated()) << time.text();
        // Compares the drawn texts rather than the label frames, since a frame may be wider than
        // its text. Both rectangles are converted to the cell's coordinates first, as each starts
        // out in its own label's.
        const gfx::Rect timeText = time.convertRectToView(time.textRect(), cell.get());
        const gfx::Rect nameText = name.convertRectToView(name.textRect(), cell.get());
        EXPECT_LT(nameText.maxX(), timeText.minX());
        EXPECT_EQ(!name.isTruncated(), c.nameWhole) << name.frame().width();
        const auto findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
        // Takes the row out before the next case adds its own.
        cell->removeFromSuperview();
    }

    // The list refreshes the age every second; a longer one keeps the name
    // clear of it too.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
    fnd::Device::setStatusBarOrientation(upright);
    api->saveSettingsValue(0, "time_display");
    const auto cell = listRow(320);
    std::weak_ptr<SpotTableViewCell> weak = cell;
    cell->loadSpotDataForCell(
        *stationRecord({{"name", "Saint Tamena Lighthouse"}, {"timestamp", timestampAgo(3600)}}),
        [weak] { return weak.lock(); }, queue_);
    const auto window = showWindow();
    window->addSubview(cell);
    window->layoutIfNeeded();
    // Ten weeks, 10 * 7 * 86400 = 6048000 seconds, replace the one hour the row was filled with.
    // Only the time is refreshed, as the list does it, and the layout pass that follows must make
    // room for the longer text before the two are measured.
    cell->updateTimestamp(*stationRecord({{"timestamp", timestampAgo(10 * 7 * 86400)}}));
    window->layoutIfNeeded();
    const auto& time = *cell->timestampLabel();
    const auto& name = *cell->spotNameLabel();
    ASSERT_EQ(time.text(), "10 week ago");
    EXPECT_LT(name.convertRectToView(name.textRect(), cell.get()).maxX(),
              time.convertRectToView(time.textRect(), cell.get()).minX());
}

// The late note and a long distance share the row's foot without running
// into each other, and the note stays whole.
TEST_F(SpotTableViewCellTest, TheLateNoteKeepsClearOfTheDistance) {
    // One, two and four digits before the decimal point, so the distance text grows towards the
    // note.
    for (const double distance : {3.4, 16.0, 1234.5}) {
        SCOPED_TRACE(distance);
        const auto cell = filledCell(*stationRecord({{"spot_status", 7}, {"distance", distance}}));
        const auto& status = *cell->statusLabel();
        const auto& away = *cell->distanceLabel();
        ASSERT_EQ(status.text(), "Station is late.");
        const gfx::Rect statusText = status.convertRectToView(status.textRect(), cell.get());
        const gfx::Rect distanceText = away.convertRectToView(away.textRect(), cell.get());
        EXPECT_LT(statusText.maxX(), distanceText.minX()) << away.text();
        EXPECT_FALSE(status.isTruncated());
    }
}

TEST_F(SpotTableViewCellTest, LoadsItsGraphsByIdOrPositionAndOnlyForTheRowStillShown) {
    api->saveSettingsValue(1, "units_wind_speed");
    const auto station = stationRecord({});
    const auto cell = filledCell(*station);
    // Checked before the main loop is run, while the load started by filledCell is still pending.
    EXPECT_TRUE(cell->graphActivity()->isAnimating());
    ASSERT_TRUE(waitForGraphs());
    EXPECT_TRUE(cell->miniGraphImageView()->image());
    EXPECT_FALSE(cell->graphActivity()->isAnimating());

    // A user spot by position; a row no longer shown gets no picture.
    const auto userSpot = stationRecord({{"type", 101}, {"provider", 101}, {"lat", 37.75}, {"lon", -122.5}});
    // The same cell is filled again, but the callback returns null, as for a row that has scrolled
    // away. The picture must then be withheld, yet the spinner must still stop, or it would turn
    // for ever.
    cell->loadSpotDataForCell(
        *userSpot, [] { return std::shared_ptr<SpotTableViewCell>(); }, queue_);
    EXPECT_FALSE(cell->miniGraphImageView()->image()) << "the old picture goes as the row is filled";
    ASSERT_TRUE(waitForGraphs());
    EXPECT_FALSE(cell->miniGraphImageView()->image());
    EXPECT_FALSE(cell->graphActivity()->isAnimating()) << "its own newest load stops the spinner";

    const auto sent = server().recordedRequests("/krengine/rest/graph/getGraph");
    // One request for each fill so far. The first load was waited for before the second began, so
    // their order is fixed. An ASSERT, because the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("spot_id"), "4242");
    EXPECT_EQ(sent[0].queryValue("units_wind"), "kts");
    EXPECT_EQ(sent[0].queryValue("type"), "line1");
    EXPECT_EQ(sent[0].queryValue("scale"), "0.2");
    // The record still has the base's spot_id of 4242, so its absence shows that the position is
    // used instead of the id. 37.75 and -122.5 are exact in binary, which keeps the query text
    // free of rounding digits.
    EXPECT_FALSE(sent[1].hasQuery("spot_id"));
    EXPECT_EQ(sent[1].queryValue("lat"), "37.75");
    EXPECT_EQ(sent[1].queryValue("lon"), "-122.5");

    // A load cancelled before it starts never asks the server.
    fnd::OperationQueue held{"held", 1};
    std::atomic<bool> release{false};
    // Keeps the queue busy until `release` is set, so the graph load added next is still waiting
    // when it is cancelled. Without the block the load could start first and the test would depend
    // on timing.
    held.addOperationWithBlock([&release] {
        while (!release.load()) {
            std::this_thread::yield();
        }
    });
    cell->loadSpotDataForCell(
        *station, [] { return std::shared_ptr<SpotTableViewCell>(); }, held);
    cell->cancelGraphLoad();
    // Must come before the wait, or the block would spin and the wait would never end. The main
    // loop is run only after the queue is done, so a request that slipped through would be counted
    // below.
    release = true;
    held.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(waitForGraphs());
    EXPECT_EQ(server().recordedRequests("/krengine/rest/graph/getGraph").size(), 2u);
}

TEST_F(SpotTableViewCellTest, RendersItsTexts) {
    api->saveSettingsValue(1, "time_display");
    const auto cell = filledCell(*stationRecord({{"timestamp", "2014-03-05 14:05:00-08"}}));
    // Lets the graph load finish before rendering, so the picture does not depend on when it
    // arrives.
    ASSERT_TRUE(waitForGraphs());
    // A dark ground far from the gold looked for below: red 41 against 210 is well outside the
    // tolerance of 40, so the background cannot count as a match.
    cell->setBackgroundColor(gfx::Color::withRGB255(41, 41, 41));
    const auto image = ui::Renderer(2).render(*cell);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->writePng(std::filesystem::path(::testing::TempDir()) / "velmora-station-cell.png"));
    EXPECT_EQ(cell->windDescLabel()->text(), "NW (315°) 15°C");
    // The speed label draws in the network's gold somewhere in its frame.
    const gfx::Rect speed =
        cell->windSpeedLabel()->convertRectToView(cell->windSpeedLabel()->bounds(), cell.get());
    bool gold = false;
    // The image is rendered at scale 2, so points are doubled to get pixels: a label starting at x
    // = 100 is searched from pixel 200. Both loops stop at the first match.
    for (int x = static_cast<int>(speed.minX() * 2); x < static_cast<int>(speed.maxX() * 2) && !gold; ++x) {
        for (int y = static_cast<int>(speed.minY() * 2); y < static_cast<int>(speed.maxY() * 2) && !gold;
             ++y) {
            // The tolerance admits pixels slightly off the pure colour, as smoothed glyph edges
            // are. One match is enough, so the test does not depend on the shape of the digits.
            gold = velmora::test::pixelIs(*image, x, y, gfx::Color::withRGB255(210, 180, 0), 40);
        }
    }
    EXPECT_TRUE(gold) << "the wind number in gold";
}

} // namespace station_cell_test
