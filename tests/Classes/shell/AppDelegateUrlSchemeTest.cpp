/*
 * Opens addresses the way another application would and checks what each one changes: the stored
 * map region, the side menu's map commands, the presented screens, the current spot, the profile
 * settings and the wind values of an on-site report. Opening returns true even for addresses that
 * are refused, so tests judge by effects read back afterwards, either as one snapshot or as a map
 * of the wind settings. Work may be queued on the main loop, so several tests run it before
 * reading. The order of addresses matters where screens are tested, because an address replaces
 * the screen of the one before it unless that screen holds the rider's input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "Classes/controls/RiderInputHolder.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/app/AppDelegateWindowTest.h"

namespace {

using velmora::test::MapCommandSideMenu;

// What an address may change: the stored map region, the side menu's map
// commands, the screen presented over the root, the current spot and the
// profile settings.
struct UrlSchemeEffects {
    std::optional<maps::CoordinateRegion> savedRegion;
    std::vector<MapCommandSideMenu::MapCommand> commands;
    // Class name of the presented screen, or empty when nothing is presented.
    std::string presented;
    // This and the two fields below stay empty as long as there is no current spot, which differs
    // from a spot whose id is 0.
    std::optional<std::uint64_t> spotID;
    std::optional<std::uint64_t> favSpotID;
    std::optional<std::uint64_t> spotType;
    std::optional<std::int64_t> currentSpotId;
    // Kept as raw values, so a missing key, a number and a value of another type all compare as
    // different.
    std::optional<fnd::Value> lastProfileViewed;
    std::optional<fnd::Value> widgetProfileId;
};

class AppDelegateUrlSchemeTest : public velmora::test::AppDelegateWindowTest {
protected:
    // Passes on the application's result, which the tests expect to be true for bad addresses as
    // well. A true therefore does not mean that the address was accepted.
    bool open(const std::string& url) {
        return ui::Application::shared().openURLFromApplication(url, "org.example.other");
    }

    // Takes a copy of the state at this moment. A test has to call it again after opening another
    // address, because an earlier snapshot does not follow later changes.
    UrlSchemeEffects effects() {
        UrlSchemeEffects seen;
        if (const auto bytes = app->userDefaults()->dataForKey("savedMapRegion")) {
            seen.savedRegion = MapZoomRegion::fromBytes(*bytes);
        }
        seen.commands = menu->commands;
        // This names the content screen and not the navigation controller around it: a profile
        // address reads as ListFavoritesViewController although root presents a navigation
        // controller.
        if (const auto screen = presentedScreen()) {
            seen.presented = screen->className();
        }
        if (const auto& spot = app->currentSpot()) {
            seen.spotID = spot->spotID();
            seen.favSpotID = spot->favSpotID();
            seen.spotType = spot->type();
        }
        seen.currentSpotId = app->currentSpotId();
        seen.lastProfileViewed = app->userDefaults()->objectForKey("lastProfileViewed");
        seen.widgetProfileId = app->userDefaults()->objectForKey("widget_profile_id");
        return seen;
    }

    // Sets the state of a report waiting for the wind meter: the temporary values exist but are
    // empty. The ws values get 1, 2 and 90, which differ from the answers used in the tests, so a
    // write to them and a value left alone can be told apart.
    void setPendingOnsiteReport() {
        for (const char* key : {"tempOnSiteReportAvgString", "tempOnSiteReportGustString",
                                "tempOnSiteReportDirectionString", "tempOnSiteReportTemperatureString",
                                "tempOnSiteReportSkyString", "tempOnSiteReportDescriptionString"}) {
            app->userDefaults()->setObject(key, "");
        }
        app->userDefaults()->setObject("wsOnSiteReportAvgString", "1.000000");
        app->userDefaults()->setObject("wsOnSiteReportGustString", "2.000000");
        app->userDefaults()->setObject("wsOnSiteReportDirectionString", "90");
    }

    // Reads a missing key as "(none)", so it cannot be mistaken for the empty string that marks a
    // waiting value.
    std::map<std::string, std::string> windSettings() {
        std::map<std::string, std::string> values;
        for (const char* key :
             {"tempOnSiteReportAvgString", "tempOnSiteReportGustString", "tempOnSiteReportDirectionString",
              "wsOnSiteReportAvgString", "wsOnSiteReportGustString", "wsOnSiteReportDirectionString"}) {
            values[key] = app->userDefaults()->stringForKey(key).value_or("(none)");
        }
        return values;
    }

    // Percent-escapes the JSON text, so its quotes, braces and spaces can travel as a single path
    // component.
    static std::string windMeterAnswer(const std::string& json) {
        return "velmora:tlwindmeter/" + fnd::UrlEscape::escapeComponent(json);
    }
};

TEST_F(AppDelegateUrlSchemeTest, GoodAddressesShowTheirScreenOrStoreTheirSettings) {
    struct Case {
        const char* url;
        // Empty when the address must send the menu no command, as with the radar row, which
        // stores its region all the same.
        std::optional<MapCommandSideMenu::MapCommand> command;
        bool storesRegion;
        const char* presented;
    };
    // A map address gives latitude, longitude, zoom and layer, in that order. The rows include
    // accepted limits: latitude 85.0511, longitude -180 and zooms 0 and 20. The bad addresses
    // further down step just past them with 85.06, 180.01, -1 and 21. The upper-case row shows
    // that the scheme is matched without regard to case.
    const Case cases[] = {
        {"velmora:map/37.8/-122.45/10/obs", MapCommandSideMenu::MapCommand{"obs", 37.8f, -122.45f, 10, false},
         true, ""},
        {"velmora:map/-33.9/18.4/0/fx", MapCommandSideMenu::MapCommand{"fx", -33.9f, 18.4f, 0, false}, true,
         ""},
        {"VELMORA:map/85.0511/-180/20/os", MapCommandSideMenu::MapCommand{"os", 85.0511f, -180.0f, 20, false},
         true, ""},
        {"velmora:map/37.8/-122.45/10/radar", std::nullopt, true, ""},
        {"velmora:spot/4711", std::nullopt, false, "StationDetailViewController"},
        {"velmora:favspot/4711", std::nullopt, false, "StationDetailViewController"},
        {"velmora:profile/12", std::nullopt, false, "ListFavoritesViewController"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Commands and region are cleared for each row, so what is read afterwards comes from this
        // address and not from an earlier one.
        menu->commands.clear();
        app->userDefaults()->removeObjectForKey("savedMapRegion");

        EXPECT_TRUE(open(c.url));
        fnd::MainLoop::main().runPending();
        const UrlSchemeEffects seen = effects();
        if (c.command) {
            // An ASSERT, because the next line reads the first element and needs the list to hold
            // it.
            ASSERT_EQ(seen.commands.size(), 1u);
            EXPECT_EQ(seen.commands[0], *c.command);
        } else {
            EXPECT_TRUE(seen.commands.empty());
        }
        ASSERT_EQ(seen.savedRegion.has_value(), c.storesRegion);
        if (c.storesRegion && c.command) {
            // The command holds floats, so 37.8 is really about 37.7999992 there; an exact
            // comparison with the stored region could fail.
            EXPECT_NEAR(seen.savedRegion->center.latitude, c.command->latitude, 1e-4);
            EXPECT_NEAR(seen.savedRegion->center.longitude, c.command->longitude, 1e-4);
        }
        EXPECT_EQ(seen.presented, c.presented);
        // Map rows present nothing, so there is only sometimes a screen to close. Closing it lets
        // the next row start from a bare root.
        if (root->presentedViewController()) {
            root->dismissViewController(false);
        }
    }
}

TEST_F(AppDelegateUrlSchemeTest, SpotAddressesMakeTheSpotCurrent) {
    EXPECT_TRUE(open("velmora:spot/4711"));
    UrlSchemeEffects seen = effects();
    EXPECT_EQ(seen.spotID, 4711u);
    EXPECT_EQ(seen.currentSpotId, 4711);
    ASSERT_TRUE(root->presentedViewController());
    root->dismissViewController(false);

    EXPECT_TRUE(open("velmora:favspot/4712"));
    seen = effects();
    // A favourite address fills the favourite id and gives the spot type 101, and the current spot
    // id then reports that favourite id, 4712.
    EXPECT_EQ(seen.favSpotID, 4712u);
    EXPECT_EQ(seen.spotType, 101u);
    EXPECT_EQ(seen.currentSpotId, 4712);
    EXPECT_EQ(seen.presented, "StationDetailViewController");
}

TEST_F(AppDelegateUrlSchemeTest, ProfileAddressStoresTheProfile) {
    EXPECT_TRUE(open("velmora:profile/12"));
    const UrlSchemeEffects seen = effects();
    // One address writes both settings, the last profile viewed and the widget's profile, and they
    // must agree.
    EXPECT_EQ(seen.lastProfileViewed, fnd::Value(12));
    EXPECT_EQ(seen.widgetProfileId, fnd::Value(12));
    EXPECT_EQ(seen.presented, "ListFavoritesViewController");
}

// An address opened while another's screen is up (a station page, here,
// with a screen it opened) shows its own screen in that one's place, or
// the map it names; the first-run wizard stays, with the address's screen
// over it. An address whose screen cannot be shown, with no window, stores
// nothing of what it carries.
TEST_F(AppDelegateUrlSchemeTest, AnAddressShowsInPlaceOfThePresentedScreensOrStoresNothing) {
    EXPECT_TRUE(open("velmora:spot/4711"));
    const auto first = root->presentedViewController();
    ASSERT_TRUE(first);
    // Puts a second screen over the station page, so the next address has to clear a chain of two
    // and not just the top one.
    first->presentViewController(fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>()), false);
    EXPECT_TRUE(open("velmora:profile/12"));
    const auto second = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->topViewController()->className(), "ListFavoritesViewController");
    EXPECT_FALSE(second->presentedViewController());
    // The old page must be detached as a whole, not left presented beneath the new list.
    EXPECT_EQ(first->presentingViewController(), nullptr);
    EXPECT_EQ(effects().lastProfileViewed, fnd::Value(12));

    EXPECT_TRUE(open("velmora:map/37.8/-122.45/10/obs"));
    // The map lies under whatever root presents, so a map address has to close the screens as well
    // as send its command.
    EXPECT_FALSE(root->presentedViewController()) << "the map the address moves shows";
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_FALSE(menu->commands.empty());

    // The list closing (animated) as the next address comes: that one's
    // screen shows alone.
    EXPECT_TRUE(open("velmora:profile/13"));
    const auto closing = root->presentedViewController();
    ASSERT_TRUE(closing);
    // The animated closing has begun but need not have ended when the next address comes. That
    // address must neither present over the closing list nor reuse it, hence the comparison with
    // the old controller below.
    closing->dismissViewController(true);
    EXPECT_TRUE(open("velmora:profile/14"));
    const auto third = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(third);
    EXPECT_NE(third, closing);
    EXPECT_FALSE(third->presentedViewController());

    // The first-run wizard waits for its answer: an address's screen shows
    // over it, and the next one's in that screen's place.
    root->dismissViewController(false);
    // With no activity stored, the arrival of a token brings up the first-run wizard. The
    // delegate's callback is called directly, so no server is involved.
    KRAPI::sharedKRAPI()->removeSettingsKey("primaryActivity");
    app->sessionGetTokenSucceeded("0123456789abcdef0123456789abcdef");
    const auto wizard = root->presentedViewController();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(open("velmora:spot/4711"));
    EXPECT_TRUE(open("velmora:spot/4712"));
    EXPECT_EQ(root->presentedViewController(), wizard);
    ASSERT_TRUE(wizard->presentedViewController());
    // The second spot's page has replaced the first one; the two are not stacked over the wizard.
    EXPECT_FALSE(wizard->presentedViewController()->presentedViewController());
    EXPECT_EQ(effects().spotID, 4712u);
    EXPECT_TRUE(open("velmora:map/37.8/-122.45/10/obs"));
    EXPECT_EQ(root->presentedViewController(), wizard);
    // The map address closes the spot page over the wizard but leaves the wizard itself up.
    EXPECT_FALSE(wizard->presentedViewController());
    root->dismissViewController(false);
    // These two addresses leave profile 14 and spot 4711 stored. They are the values the loop
    // below expects to find unchanged.
    EXPECT_TRUE(open("velmora:profile/14"));
    EXPECT_TRUE(open("velmora:spot/4711"));
    root->dismissViewController(false);

    struct Case {
        const char* url;
    };
    const Case cases[] = {{"velmora:profile/13"}, {"velmora:spot/4713"}, {"velmora:favspot/4714"}};
    // With no root controller there is nothing to present a screen over. Each address below
    // carries a new id, 13, 4713 or 4714, so anything stored too early would replace 14 or 4711.
    window->setRootViewController(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(open(c.url));
        const UrlSchemeEffects seen = effects();
        EXPECT_EQ(seen.lastProfileViewed, fnd::Value(14));
        EXPECT_EQ(seen.widgetProfileId, fnd::Value(14));
        EXPECT_EQ(seen.spotID, 4711u);
        EXPECT_EQ(seen.currentSpotId, 4711);
    }
}

// A form the rider has typed into stays under an address's screen, and
// under the next address's in its place; the map an address moves shows
// once the form closes. Text the application put there is no typing, and a
// form without typing closes as any other screen.
TEST_F(AppDelegateUrlSchemeTest, AFormHoldingTypedTextStaysUnderTheAddressesScreen) {
    struct Case {
        const char* name;
        bool typed;
        bool inTextView;
    };
    // The first two rows enter text as typing and the last one sets it from code. The text is the
    // same in all three, so only the way it got there can decide whether the form stays.
    const Case cases[] = {
        {"a text field typed into", true, false},
        {"a text view typed into", true, true},
        {"text set by the application", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = fnd::make<ui::ViewController>();
        std::shared_ptr<ui::View> input;
        if (c.inTextView) {
            input = fnd::make<ui::TextView>(gfx::Rect(10, 60, 200, 80));
        } else {
            input = fnd::make<ui::TextField>(gfx::Rect(10, 60, 200, 30));
        }
        screen->view()->addSubview(input);
        const auto form = fnd::make<ui::NavigationController>(screen);
        root->presentViewController(form, false);
        // One of these two pointers is null in each row. The row without typing uses a text field,
        // so the setText call below may use field without a check.
        auto* field = dynamic_cast<ui::TextField*>(input.get());
        auto* view = dynamic_cast<ui::TextView*>(input.get());
        if (c.typed) {
            // Typing goes to the first responder, so the input has to take that role before text
            // is inserted.
            ASSERT_TRUE(input->becomeFirstResponder());
            EXPECT_TRUE(field ? field->insertText("Gusty") : view->insertText("Gusty"));
        } else {
            field->setText("Gusty");
        }

        EXPECT_TRUE(open("velmora:spot/4711"));
        // The second address has to take the first one's place over the form, not pile up on it
        // and not close the form.
        EXPECT_TRUE(open("velmora:profile/12"));
        if (!c.typed) {
            // Text set by the application does not protect the form, so the first address already
            // closed it.
            EXPECT_EQ(form->presentingViewController(), nullptr);
            EXPECT_EQ(presentedScreen()->className(), "ListFavoritesViewController");
            root->dismissViewController(false);
            continue;
        }
        EXPECT_EQ(root->presentedViewController(), form);
        const auto over =
            std::dynamic_pointer_cast<ui::NavigationController>(form->presentedViewController());
        ASSERT_TRUE(over);
        EXPECT_EQ(over->topViewController()->className(), "ListFavoritesViewController");
        EXPECT_FALSE(over->presentedViewController()) << "the first address's page closed";

        // Cleared so that the count below covers the map address alone.
        menu->commands.clear();
        EXPECT_TRUE(open("velmora:map/37.8/-122.45/10/obs"));
        EXPECT_EQ(root->presentedViewController(), form);
        EXPECT_FALSE(form->presentedViewController());
        // The command is sent at once, even though the form still covers the map.
        EXPECT_EQ(menu->commands.size(), 1u);
        EXPECT_EQ(field ? field->text() : view->text(), "Gusty");
        root->dismissViewController(false);
    }
}

// A form of a presentation's navigation stack that holds values the rider
// set without typing keeps the presentation under the address's page, as
// typing does; once it holds none, an address closes it.
TEST_F(AppDelegateUrlSchemeTest, AFormHoldingSetValuesStaysUnderTheAddressesScreen) {
    // Reports input through RiderInputHolder without any text field, so typing cannot be the
    // reason the form is kept. The flag lets the test withdraw the input later.
    class SetValuesForm : public ui::ViewController, public RiderInputHolder {
    public:
        using ui::ViewController::ViewController;
        bool holdsRiderInput() const override { return holds; }
        bool holds = true;
    };
    const auto form = fnd::make<SetValuesForm>();
    const auto presentation = fnd::make<ui::NavigationController>(fnd::make<ui::ViewController>());
    // The form sits on top of a plain controller inside the presentation. The navigation
    // controller does not report input itself, so the form has to be found through its stack.
    presentation->pushViewController(form, false);
    root->presentViewController(presentation, false);

    EXPECT_TRUE(open("velmora:spot/4711"));
    EXPECT_EQ(root->presentedViewController(), presentation);
    const auto over =
        std::dynamic_pointer_cast<ui::NavigationController>(presentation->presentedViewController());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->topViewController()->className(), "StationDetailViewController");

    // The station page is still over the presentation now. The next address has to close both,
    // since nothing holds input any more.
    form->holds = false;
    EXPECT_TRUE(open("velmora:profile/12"));
    EXPECT_EQ(presentation->presentingViewController(), nullptr);
    EXPECT_EQ(presentedScreen()->className(), "ListFavoritesViewController");
    root->dismissViewController(false);
}

TEST_F(AppDelegateUrlSchemeTest, BadAddressesChangeNothing) {
    // The rows cover a double slash after the scheme, coordinates and zooms out of range, number
    // forms such as nan, 1e1, +1 and a leading space, missing parts, and schemes that merely
    // contain the right one. An id of 0 is refused too, and 99999999999999999999 is larger than an
    // unsigned 64-bit number can hold, whose limit is 18446744073709551615.
    const char* const urls[] = {
        "velmora://map/37.8/-122.45/10/obs",
        "velmora:map/85.06/0/10/obs",
        "velmora:map/-85.06/0/10/obs",
        "velmora:map/0/180.01/10/obs",
        "velmora:map/0/0/21/obs",
        "velmora:map/0/0/-1/obs",
        "velmora:map/0/0/10.5/obs",
        "velmora:map/nan/0/3/obs",
        "velmora:map/inf/0/3/obs",
        "velmora:map/1e1/0/3/obs",
        "velmora:map/+1/0/3/obs",
        "velmora:map/ 1/0/3/obs",
        "velmora:map//0/3/obs",
        "velmora:map/37.8/-122.45/10",
        "velmora:map",
        "velmora:spot/0",
        "velmora:spot/-3",
        "velmora:spot/abc",
        "velmora:spot/12abc",
        "velmora:spot/99999999999999999999",
        "velmora:spot/",
        "velmora:spot",
        "velmora:favspot/+5",
        "velmora:favspot/4.5",
        "velmora:profile/0x10",
        "velmora:profile/",
        "velmora:nothing/1",
        "other:map/37.8/-122.45/10/obs",
        "velmoraEVIL:spot/12",
        "VelmoraX:map/37.8/-122.45/10/obs",
        "xvelmora:favspot/5",
        "map/37.8/-122.45/10/obs",
        "",
        "velmora:",
    };
    // Seeded with 7 so that a wrong write shows whether it changes the value or removes it; with
    // the keys absent, a removal would go unnoticed.
    app->userDefaults()->setObject("lastProfileViewed", 7);
    app->userDefaults()->setObject("widget_profile_id", 7);
    const UrlSchemeEffects before = effects();
    // Nothing is reset between rows, because no row may change anything. After a failure, later
    // rows can fail as well, so the first one reported is the one to look at.
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(open(url));
        fnd::MainLoop::main().runPending();
        const UrlSchemeEffects seen = effects();
        EXPECT_FALSE(seen.savedRegion.has_value());
        EXPECT_TRUE(seen.commands.empty());
        EXPECT_EQ(seen.presented, "");
        EXPECT_FALSE(seen.spotID.has_value());
        EXPECT_FALSE(seen.currentSpotId.has_value());
        EXPECT_EQ(seen.lastProfileViewed, before.lastProfileViewed);
        EXPECT_EQ(seen.widgetProfileId, before.widgetProfileId);
    }
}

TEST_F(AppDelegateUrlSchemeTest, OnsiteAndWindMeterPathsAreOnlyLogged) {
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();
    EXPECT_TRUE(open("velmora:onsite/5"));
    EXPECT_TRUE(open("velmora:windmeter/reading"));
    // Takes a copy, so the lines remain available after capturing is switched off. It is switched
    // off before the checks to keep it from running on into other tests.
    const auto lines = fnd::Log::capturedLines();
    fnd::Log::captureForTests(false);
    const auto logged = [&lines](const std::string& text) {
        // Compares whole lines, so extra text before or after the message would count as a
        // failure.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(logged("open onsite report detail with onsite report id: 5"));
    EXPECT_TRUE(logged("wind meter payload: reading"));
    const UrlSchemeEffects seen = effects();
    EXPECT_FALSE(seen.savedRegion.has_value());
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_EQ(seen.presented, "");
}

TEST_F(AppDelegateUrlSchemeTest, WindMeterAnswerFillsTheWaitingReport) {
    setPendingOnsiteReport();
    EXPECT_TRUE(open(windMeterAnswer(R"({"obs_avg": 5.5, "obs_gust": 7.25, "obs_direction_true": 270})")));
    // Speeds are stored as text with six decimals, so 5.5 becomes "5.500000", while the direction
    // is stored as a whole number. Each value goes to both the temporary key and the ws key.
    EXPECT_EQ(windSettings(), (std::map<std::string, std::string>{{"tempOnSiteReportAvgString", "5.500000"},
                                                                  {"tempOnSiteReportGustString", "7.250000"},
                                                                  {"tempOnSiteReportDirectionString", "270"},
                                                                  {"wsOnSiteReportAvgString", "5.500000"},
                                                                  {"wsOnSiteReportGustString", "7.250000"},
                                                                  {"wsOnSiteReportDirectionString", "270"}}));
    // Written to disk: a new suite over the same file reads them.
    restart();
    EXPECT_EQ(app->userDefaults()->stringForKey("wsOnSiteReportGustString"), "7.250000");
}

TEST_F(AppDelegateUrlSchemeTest, WindMeterAnswerIsReadWholeAndLeavesMissingValuesAlone) {
    setPendingOnsiteReport();
    // Slashes and colons of the JSON text belong to the answer.
    EXPECT_TRUE(open(R"(velmora:tlwindmeter/{"obs_avg":3.25,"obs_direction_true":359.7,"source":"a/b:c"})"));
    // The direction is cut, not rounded: 359.7 becomes "359". The answer has no gust, so the
    // temporary gust stays empty and the other keeps its 2.000000. The unknown source entry is
    // ignored.
    EXPECT_EQ(windSettings(), (std::map<std::string, std::string>{{"tempOnSiteReportAvgString", "3.250000"},
                                                                  {"tempOnSiteReportGustString", ""},
                                                                  {"tempOnSiteReportDirectionString", "359"},
                                                                  {"wsOnSiteReportAvgString", "3.250000"},
                                                                  {"wsOnSiteReportGustString", "2.000000"},
                                                                  {"wsOnSiteReportDirectionString", "359"}}));
}

TEST_F(AppDelegateUrlSchemeTest, WindMeterAnswerOutsideAReportOrOutOfRangeChangesNothing) {
    const std::string good =
        windMeterAnswer(R"({"obs_avg": 5.5, "obs_gust": 7.25, "obs_direction_true": 270})");
    // No report was ever opened, then one was posted (its reset leaves "0").
    EXPECT_TRUE(open(good));
    EXPECT_FALSE(app->userDefaults()->objectForKey("wsOnSiteReportAvgString").has_value());
    setPendingOnsiteReport();
    // Overwrites two of the empty values with "0". A report in this state is no longer waiting, so
    // even a good answer must be ignored.
    app->userDefaults()->setObject("tempOnSiteReportAvgString", "0");
    app->userDefaults()->setObject("tempOnSiteReportGustString", "0");
    const auto afterReset = windSettings();
    EXPECT_TRUE(open(good));
    EXPECT_EQ(windSettings(), afterReset);

    // Back to a waiting report, which would accept a good answer. A refusal below is therefore due
    // to the answer itself.
    setPendingOnsiteReport();
    const auto waiting = windSettings();
    // The second row has a valid average but a gust of 151, and still nothing may be stored, so
    // all values have to be checked before the first is written. Text and booleans do not pass for
    // numbers, 1e999 is beyond the range of a double, and a list is refused even though its
    // numbers would fit.
    const char* const answers[] = {
        R"({"obs_avg": -0.5})",
        R"({"obs_avg": 5, "obs_gust": 151})",
        R"({"obs_direction_true": 360.5})",
        R"({"obs_direction_true": -1})",
        R"({"obs_avg": "5.5"})",
        R"({"obs_avg": true})",
        R"({"obs_avg": 1e999})",
        R"({"obs_speed": 4})",
        R"([5.5, 7.25, 270])",
        R"({"obs_avg": 5.5)",
        "not json",
        "",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        EXPECT_TRUE(open(windMeterAnswer(answer)));
        EXPECT_EQ(windSettings(), waiting);
    }
    EXPECT_TRUE(open("velmora:tlwindmeter"));
    // Decodes to a valid answer with an average of 5.5 for a report that is still waiting, so the
    // double slash after the scheme is what makes it fail.
    EXPECT_TRUE(open("velmora://tlwindmeter/%7B%22obs_avg%22%3A5.5%7D"));
    EXPECT_EQ(windSettings(), waiting);
}

} // namespace
