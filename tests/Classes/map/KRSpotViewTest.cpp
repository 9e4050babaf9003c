/*
 * Builds map markers for spots made from small specs and checks what a marker then shows: symbol,
 * turn, number, plate, colour and fading. A spec becomes a data row, the row a spot, and
 * updateSpot hands the spot to a marker whose layer flags are already set. The mode comes from a
 * stub screen registered with the application delegate, so a test changes the mode on the screen
 * and not on the marker. One table crosses spot, flags and mode on fresh markers, while other
 * tests give one marker several spots in turn to catch leftovers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/map/KRSpotView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "support/ui/UiTestSupport.h"

namespace kr_spot_view_test {

// The screen's mode as the markers read it.
class ModeScreen : public MapSearchScreen {
public:
    // The stub has no map, so code that asks this screen for its map view gets null.
    std::shared_ptr<ui::View> mapView() override { return nullptr; }
    std::string mode() const override { return mode_; }
    void setMode(const std::string& mode) override { mode_ = mode; }

private:
    std::string mode_ = "wind_obs";
};

// The tests fill this by position, so the order of the fields is part of its use: {1, 7, 4, 45.0,
// 9.0} is type 1, provider 7, status 4, direction 45 and average 9. A field added in the middle
// would silently shift the values in the tables.
struct SpotSpec {
    std::uint64_t type = 1;
    std::uint64_t provider = 2;
    std::uint64_t status = 1;
    // An empty direction or average leaves its key out of the reading altogether, which is not the
    // same as a reading of 0.
    std::optional<double> direction;
    std::optional<double> average;
    // False gives a spot with no observation object at all. True with both optionals empty still
    // gives an observation that holds just its timestamp.
    bool observation = true;
};

// Identity, rank and position are the same for all specs, so two markers differ only through the
// fields of the spec.
std::shared_ptr<KRSpot> makeSpot(const SpotSpec& spec) {
    const fnd::Value row{{"spot_id", 42},
                         {"name", "Test Point"},
                         {"type", spec.type},
                         {"spot_rank", 1},
                         {"provider", spec.provider},
                         {"spot_status", spec.status},
                         {"lat", 54.2},
                         {"lon", 8.0}};
    auto spot = KRSpot::initWithSpotData(KRDataRow(row));
    if (spec.observation) {
        fnd::Value reading{{"timestamp", "2014-03-05 04:00:00-08"}};
        // The optional is tested and not its value, so a direction of 0 degrees would still be
        // written into the reading.
        if (spec.direction) {
            reading["dir"] = *spec.direction;
        }
        if (spec.average) {
            reading["avg"] = *spec.average;
        }
        spot->setObservation(KRObservation::initWithObservationData(KRDataRow(reading), "c", "kts", nullptr));
    }
    return spot;
}

class KRSpotViewTest : public velmora::test::UiTest {
protected:
    // The temporary home comes before the delegate, so that the delegate is made and installed
    // while the fresh home is in place. The screen is registered last, because there must be a
    // delegate to hold it.
    void SetUp() override {
        UiTest::SetUp();
        home_ = std::make_unique<velmora::test::TempHome>();
        reports_ = std::make_unique<velmora::test::ReportRecorder>();
        app_ = AppDelegate::make();
        app_->install();
        screen_ = std::make_shared<ModeScreen>();
        app_->setMapSearchViewController(screen_);
    }
    void TearDown() override {
        // The shared services pointer is cleared before the delegate is released, and the home
        // outlives the delegate, so that the delegate's end still finds its home.
        KRApplicationServices::setCurrent(nullptr);
        app_.reset();
        reports_.reset();
        home_.reset();
        UiTest::TearDown();
    }

    // Sets both layer flags but gives no spot. The caller sets the mode and then calls updateSpot,
    // which has to see all three.
    std::shared_ptr<KRSpotView> marker(bool stations, bool nowcast) {
        auto view = KRSpotView::initWithDataManager(KRAPI::sharedKRAPI(), KRSpotView::kReuseIdentifier);
        view->setShowWeatherStations(stations);
        view->setShowVirtualStations(nowcast);
        return view;
    }

    // A rotation by 0 degrees would be the identity and count as not turned, so the rows that
    // expect a turn use directions such as 30, 90 or 200.
    static bool turned(const KRSpotView& view) {
        return !view.windDirectionArrow()->transform().isIdentity();
    }
    static bool labelShown(const KRSpotView& view) { return !view.windSpeedLabel()->isHidden(); }
    static bool plateShown(const KRSpotView& view) { return !view.windSpeedLabelBackground()->isHidden(); }

    std::unique_ptr<velmora::test::TempHome> home_;
    std::unique_ptr<velmora::test::ReportRecorder> reports_;
    std::shared_ptr<AppDelegate> app_;
    std::shared_ptr<ModeScreen> screen_;
};

// Every row gets a marker of its own and is judged after a single update. The rows pair the same
// spot with different flags, for example type 100 with the nowcast flag on (an arrow with a
// number) and off (a bare square).
TEST_F(KRSpotViewTest, SymbolRotationAndLabelFollowTheSpotTheFlagsAndTheMode) {
    struct Case {
        const char* name;
        const char* mode;
        SpotSpec spot;
        bool stations;
        bool nowcast;
        const char* image;
        bool turned;
        bool label;
        // Kept apart from the label because the two differ for nowcast points: those of type 100
        // and 101 show their number without a plate behind it.
        bool plate;
    };
    const Case cases[] = {
        {"own network with direction",
         "wind_obs",
         {1, 1, 1, 200.0, 12.4},
         true,
         false,
         "map_arrow_premium.png",
         true,
         true,
         true},
        {"other network with direction",
         "wind_obs",
         {1, 7, 1, 90.0, 3.0},
         true,
         false,
         "map_arrow_standard.png",
         true,
         true,
         true},
        {"station layer off",
         "customize",
         {1, 7, 1, 90.0, 3.0},
         false,
         false,
         "ws_square.png",
         false,
         false,
         false},
        {"own network, layer off, nowcast on",
         "customize",
         {1, 1, 1, 90.0, 3.0},
         false,
         true,
         "tl_square.png",
         false,
         false,
         false},
        {"no direction keeps a dot upright",
         "wind_obs",
         {1, 7, 1, std::nullopt, 5.0},
         true,
         true,
         "map_dot_pdd_late.png",
         false,
         true,
         true},
        {"late without direction",
         "wind_obs",
         {1, 7, 7, std::nullopt, 5.0},
         true,
         false,
         "map_dot_pdd.png",
         false,
         true,
         true},
        {"own network without direction",
         "wind_obs",
         {1, 1, 1, std::nullopt, std::nullopt},
         true,
         false,
         "map_dot_premium.png",
         false,
         false,
         false},
        {"down station never labelled",
         "wind_obs",
         {1, 7, 4, 45.0, 9.0},
         true,
         false,
         "map_arrow_down.png",
         false,
         false,
         false},
        {"down station, layer off",
         "customize",
         {1, 7, 4, 45.0, 9.0},
         false,
         true,
         "ws_square.png",
         false,
         false,
         false},
        {"nowcast point, layer on",
         "customize",
         {100, 7, 1, 30.0, 8.0},
         true,
         true,
         "cell_arrow_nowcast",
         true,
         true,
         false},
        {"nowcast point, layer off",
         "customize",
         {100, 7, 1, 30.0, 8.0},
         true,
         false,
         "vs_square.png",
         false,
         false,
         false},
        {"station in nowcast mode",
         "nowcast",
         {1, 1, 1, 30.0, 8.0},
         false,
         true,
         "tl_square.png",
         false,
         false,
         false},
        {"nowcast point in nowcast mode",
         "nowcast",
         {101, 7, 1, 30.0, 8.0},
         false,
         true,
         "cell_arrow_nowcast",
         true,
         true,
         false},
        {"tide station with only the nowcast flag",
         "customize",
         {10, 7, 1, 60.0, 4.0},
         false,
         true,
         "ws_square.png",
         true,
         true,
         true},
        {"no observation",
         "wind_obs",
         {1, 7, 1, std::nullopt, std::nullopt, false},
         true,
         false,
         "map_dot_pdd_late.png",
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and flags are both in place before updateSpot, so that the one update sees the
        // row's full setting.
        screen_->setMode(c.mode);
        auto view = marker(c.stations, c.nowcast);
        view->updateSpot(makeSpot(c.spot));
        EXPECT_EQ(view->symbolImageName(), c.image);
        // The name alone would also match a resource that could not be loaded, so the image itself
        // is checked too.
        EXPECT_TRUE(view->windDirectionArrow()->image()) << "every symbol is a drawn resource";
        EXPECT_EQ(turned(*view), c.turned);
        EXPECT_EQ(labelShown(*view), c.label);
        EXPECT_EQ(plateShown(*view), c.plate);
    }
}

// The first spot has provider 1 and the rounding spots provider 7, which separates the two number
// colours. The last part turns to a type 100 spot, whose number has a third colour although its
// provider is 7 as well.
TEST_F(KRSpotViewTest, ArrowTurnsClockwiseByTheDirectionAndTheNumberIsRoundedInTheNetworkColour) {
    auto view = marker(true, false);
    view->updateSpot(makeSpot({1, 1, 1, 90.0, 7.5}));
    // 90 degrees are 90 * pi / 180 = pi / 2 radians. The comparison allows 1e-9 because pi / 2 has
    // no exact floating-point value.
    const gfx::AffineTransform expected = gfx::AffineTransform::rotation(std::numbers::pi / 2);
    const gfx::AffineTransform& actual = view->windDirectionArrow()->transform();
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_EQ(view->windSpeedLabel()->text(), "8");
    EXPECT_EQ(view->windSpeedLabel()->textColor(), gfx::Color::withRGB255(210, 180, 0));

    struct Rounding {
        double average;
        const char* text;
    };
    // Halves go away from zero. Rounding to the even neighbour would turn 12.5 into 12, and adding
    // 0.5 and cutting down would turn -0.5 into 0. The 7.5 above cannot tell the first of these
    // apart, since 8 is also the even neighbour.
    for (const Rounding r : {Rounding{-0.5, "-1"}, Rounding{0.49, "0"}, Rounding{12.5, "13"}}) {
        SCOPED_TRACE(r.text);
        view->updateSpot(makeSpot({1, 7, 1, 10.0, r.average}));
        EXPECT_EQ(view->windSpeedLabel()->text(), r.text);
        EXPECT_EQ(view->windSpeedLabel()->textColor(), gfx::Color::whiteColor());
    }
    // An average that no whole number holds shows no number.
    view->updateSpot(makeSpot({1, 7, 1, 10.0, 1e300}));
    EXPECT_EQ(view->windSpeedLabel()->text(), "");
    // Hiding the label matters as well as emptying it; the spot still has an average, so the
    // presence of a value does not decide this alone.
    EXPECT_FALSE(labelShown(*view));
    view->updateSpot(makeSpot({100, 7, 1, 10.0, 3.0}));
    // The flag is changed on a marker that already has a spot, and the update after it is the one
    // whose colour is checked.
    view->setShowVirtualStations(true);
    view->updateSpot(makeSpot({100, 7, 1, 10.0, 3.0}));
    EXPECT_EQ(view->windSpeedLabel()->textColor(), gfx::Color::withRGB255(147, 165, 212));
}

// The first spot sets everything that could be left behind: a turn of 180 degrees, the number 11
// and the fading of status 7. The second has no observation, so each of these has to be undone by
// the update itself.
TEST_F(KRSpotViewTest, ReuseForAnotherSpotLeavesNothingOfTheFirstAndLateSpotsFade) {
    auto view = marker(true, false);
    view->updateSpot(makeSpot({1, 7, 7, 180.0, 11.0}));
    EXPECT_EQ(view->symbolImageName(), "map_arrow_standard.png");
    EXPECT_DOUBLE_EQ(view->windDirectionArrow()->alpha(), KRSpotView::kLateAlpha);
    EXPECT_DOUBLE_EQ(view->windSpeedLabel()->alpha(), KRSpotView::kLateAlpha);
    EXPECT_EQ(view->windSpeedLabel()->text(), "11");

    // Kept in a variable because the annotation is compared by pointer and must be this very spot.
    auto quiet = makeSpot({1, 7, 1, std::nullopt, std::nullopt, false});
    view->updateSpot(quiet);
    EXPECT_EQ(view->annotation(), quiet);
    EXPECT_EQ(view->windSpeedLabel()->text(), "");
    EXPECT_FALSE(labelShown(*view));
    EXPECT_FALSE(plateShown(*view));
    EXPECT_TRUE(view->windDirectionArrow()->transform().isIdentity());
    EXPECT_DOUBLE_EQ(view->windDirectionArrow()->alpha(), 1.0);
}

// The renderer keeps each marker's picture between frames: a marker given a
// new reading must look exactly like one made afresh for that reading, in
// every part of its picture (turn, number, colour, fading).
TEST_F(KRSpotViewTest, ANewReadingRedrawsTheKeptPicture) {
    struct Reading {
        const char* name;
        SpotSpec spec;
    };
    // The second to fourth readings each change a single field from the one before: speed 12 to
    // 27, provider 7 to 1, status 1 to 7. A failure there names the part of the picture that was
    // not redrawn.
    const Reading readings[] = {
        {"another direction", {1, 7, 1, 200.0, 12.0}},
        {"another speed", {1, 7, 1, 200.0, 27.0}},
        {"the own network's colour", {1, 1, 1, 200.0, 27.0}},
        {"late and faded", {1, 1, 7, 200.0, 27.0}},
        {"no reading", {1, 1, 1, std::nullopt, std::nullopt, false}},
    };
    // The same size, colour and fractional centre are used for the kept and the fresh marker. A
    // different fraction would change the edge pixels and make equal markers compare as different.
    auto onMap = [](const std::shared_ptr<KRSpotView>& view) {
        auto map = fnd::make<ui::View>(gfx::Rect(0, 0, 90, 60));
        map->setBackgroundColor(gfx::Color::withRGB255(166, 205, 227));
        view->setCenter({30.3, 29.8});
        map->addSubview(view);
        return map;
    };
    auto kept = marker(true, false);
    kept->updateSpot(makeSpot({1, 7, 1, 20.0, 5.0}));
    auto map = onMap(kept);
    // One renderer draws all frames, because a picture kept between frames can only go stale if
    // the same renderer is used again.
    const ui::Renderer renderer(2);
    std::string before = renderer.render(*map)->pngData();
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.name);
        kept->updateSpot(makeSpot(r.spec));
        const std::string after = renderer.render(*map)->pngData();
        auto fresh = marker(true, false);
        fresh->updateSpot(makeSpot(r.spec));
        EXPECT_EQ(after, renderer.render(*onMap(fresh))->pngData()) << "drawn as a fresh marker would be";
        // This also shows that the reading makes a visible difference; without it, the equality
        // above could pass for two readings that look alike.
        EXPECT_NE(after, before) << "the old picture is gone";
        before = after;
    }
}

TEST_F(KRSpotViewTest, FrozenSelectionAndMissingInputs) {
    auto view = marker(true, false);
    // The 30 by 30 frame starts at -15, which puts the marker's centre on the origin.
    EXPECT_EQ(view->frame(), gfx::Rect(-15, -15, 30, 30));
    EXPECT_FALSE(view->canShowCallout());
    EXPECT_FALSE(view->addAndRemoveToProfileButton());
    // While the block is on, the request to select is dropped and not kept for later: the marker
    // is selected below by a second call.
    view->setPreventSelectionChange(true);
    view->setSelected(true, false);
    EXPECT_FALSE(view->isSelected());
    view->setPreventSelectionChange(false);
    view->setSelected(true, false);
    EXPECT_TRUE(view->isSelected());

    auto orphan = KRSpotView::initWithDataManager(nullptr, KRSpotView::kReuseIdentifier);
    orphan->setShowWeatherStations(true);
    orphan->updateSpot(nullptr);
    EXPECT_EQ(orphan->symbolImageName(), "map_dot_pdd_late.png");
    EXPECT_FALSE(labelShown(*orphan));
    // The recorder was made in SetUp, so the count covers the whole test and also shows that the
    // ordinary marker above reported nothing.
    EXPECT_EQ(reports_->reports().size(), 2u)
        << "a missing spot and a missing data manager are each reported";
}

} // namespace kr_spot_view_test
