#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetOperationalForecast.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/station/OperationalForecastFeedbackViewController.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "OperationalForecastTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/PageDriver.h"
#include "platform/web/WebView.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace operational_forecast_page_test {

constexpr const char* kForecastPath = "/krengine/rest/forecast/getOperationalForecast";
// True once the briefing element exists and carries its rendered mark. The `!!e` makes a missing
// element plain false, so the wait can begin before the document is there.
constexpr const char* kRenderedCondition = "(function () { var e = document.getElementById('dailyBriefing');"
                                           " return !!e && e.getAttribute('data-rendered') === 'true'; })()";

class OperationalForecastPageTest : public velmora::test::OperationalForecastTest {
protected:
    void TearDown() override {
        // Capture is switched off here rather than in the test, since a failed ASSERT leaves the
        // test body early.
        fnd::Log::captureForTests(false);
        OperationalForecastTest::TearDown();
    }
    // The page pushed over a root screen, as the forecast list pushes it.
    void openPage(const std::string& id, const std::string& name) {
        // May be called repeatedly in one test: root, navigation, page and driver are all
        // replaced.
        root = fnd::make<ui::ViewController>();
        navigation = showInNavigation(root);
        page = OperationalForecastViewController::init();
        // Id and name go in before the push, because the page uses them when it opens.
        page->setForecastID(id);
        page->setForecastName(name);
        navigation->pushViewController(page, false);
        advance(1);
        // Made last, since it is bound to this page's web view; a driver from an earlier page
        // would question the wrong document.
        driver = std::make_unique<web::PageDriver>(page->webView());
    }
    // A script that fails or yields no text gives "(none)", so the comparison fails with a
    // readable value instead of reading an empty result.
    std::string text(const std::string& script) {
        const auto result = driver->evaluate(script);
        return result && result->text ? *result->text : std::string("(none)");
    }
    std::shared_ptr<ui::AlertView> waitForAlert() {
        ui::Driver screen(window_);
        // The wait's result can be dropped: if no alert came, the lookup below gives null, and so
        // does the cast for another kind of alert.
        pumpUntil([&] { return static_cast<bool>(screen.visibleAlert()); });
        return std::dynamic_pointer_cast<ui::AlertView>(screen.visibleAlert());
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<OperationalForecastViewController> page;
    std::unique_ptr<web::PageDriver> driver;
};

TEST_F(OperationalForecastPageTest, AForecastInSeasonIsDrawnByTheBriefingScript) {
    // Kept so that the log can be searched for it at the end. Signing in comes before opening, so
    // the page is built with a token.
    const std::string token = signInTester();
    // Capture starts before the page opens, or the document's log line would be missed.
    fnd::Log::captureForTests(true);
    openPage("812", "San Francisco Bay");
    EXPECT_EQ(page->title(), "San Francisco Bay");
    EXPECT_EQ(kit::ProgressHUD::state().status, "Loading");
    // Two waits, since the script's mark and the overlay's going are separate events and may not
    // fall together.
    ASSERT_TRUE(driver->waitUntilReady(kRenderedCondition));
    ASSERT_TRUE(pumpUntil([] { return !kit::ProgressHUD::isVisible(); })) << "the overlay goes when loaded";

    const auto asked = server().recordedRequests(kForecastPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryValue("forecast_id"), "812");
    const fnd::Value& reply = page->operation()->jsonResponse();
    const auto& daily = reply["daily_forecasts"];
    ASSERT_FALSE(daily.empty());
    // With several daily forecasts the last one counts, for the id here and for the text shown
    // below; of the extended ones it is the first.
    EXPECT_EQ(page->publishedForecastID(), daily.back()["published_forecast_id"].get<std::int64_t>());
    EXPECT_FALSE(page->operation()->forecastsArray()) << "the request's results are let go";

    // jQuery Mobile set the page up, and the briefing shows the reply's texts.
    EXPECT_EQ(text("typeof jQuery.mobile"), "object");
    EXPECT_EQ(text("document.querySelectorAll('.ui-page').length"), "1");
    EXPECT_EQ(text("document.querySelector('#dailyBriefing .fxName').textContent"), "San Francisco Bay");
    EXPECT_EQ(text("document.querySelector('#dailyBriefing .fxText').textContent"),
              daily.back()["forecast"].get<std::string>());
    EXPECT_EQ(text("document.querySelector('#dailyBriefing .fxExtended').textContent"),
              reply["extended"][0]["forecast"].get<std::string>());
    EXPECT_EQ(text("document.getElementById('dailyBriefing').getAttribute('data-forecast-id')"), "812");

    // Phone with banners: the page leaves the banner strip free.
    const gfx::Size size = page->view()->bounds().size;
    // The 50 points come off the bottom: a view of 320 by 480 leaves a web view of 320 by 430.
    EXPECT_EQ(page->webView()->frame(), gfx::Rect(0, 0, size.width, size.height - 50));

    // The page on screen: dark letters of the heading on the light page.
    ASSERT_TRUE(driver->settle());
    const auto shot = renderToPng("forecast-page");
    ASSERT_TRUE(shot);
    const auto heading = driver->elementRect("#dailyBriefing .fxName");
    ASSERT_TRUE(heading);
    // The element's rectangle is relative to the web view, so it is moved to window coordinates
    // before being scaled to pixels.
    const gfx::Rect onScreen = page->webView()->convertRectToView(*heading, nullptr);
    const double scale = shot->pixelWidth() / window_->bounds().width();
    // Dark and light pixels are counted separately over the heading. Pixels at the letters'
    // smoothed edges may match neither shade and then count for nothing.
    int dark = 0;
    int light = 0;
    for (int x = static_cast<int>(onScreen.minX() * scale); x < static_cast<int>(onScreen.maxX() * scale);
         ++x) {
        for (int y = static_cast<int>(onScreen.minY() * scale); y < static_cast<int>(onScreen.maxY() * scale);
             ++y) {
            dark += velmora::test::pixelIs(*shot, x, y, gfx::Color::withWhite(0.2), 60) ? 1 : 0;
            light += velmora::test::pixelIs(*shot, x, y, gfx::Color::withWhite(0.97), 20) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100) << "the heading's letters";
    // More light than dark rules out a heading drawn on a dark ground, which the first count alone
    // would let through.
    EXPECT_GT(light, dark) << "on a light page";

    // The document went to the console without the key and the token.
    bool logged = false;
    for (const auto& line : fnd::Log::capturedLines()) {
        EXPECT_EQ(line.find(token), std::string::npos);
        EXPECT_EQ(line.find(fnd::AppConfig::apiKey()), std::string::npos);
        // Stays true once a line has shown the redacted key. This proves that the document was
        // logged at all; with an empty log the two searches above would find nothing and pass.
        logged = logged || line.find("\"apiKey\": \"(redacted)\"") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(OperationalForecastPageTest, OutOfSeasonTheAlertReplacesThePageAndDismissLeaves) {
    openPage("820", "Southern North Sea");
    const auto alert = waitForAlert();
    // Checked before use, since the wait gives null when no alert came.
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "This forecast is currently out of season.");
    EXPECT_EQ(alert->tag(), OperationalForecastViewController::kOutOfSeasonAlertTag);
    // The web view is hidden and, as the empty address shows, never sent anywhere: the season is
    // judged before any page is loaded.
    EXPECT_TRUE(page->webView()->isHidden());
    EXPECT_EQ(page->webView()->url(), "") << "nothing was loaded";
    EXPECT_FALSE(kit::ProgressHUD::isVisible()) << "nothing loads behind the alert";
    ui::Driver screen(window_);
    ASSERT_TRUE(screen.pressAlertButton(0));
    advance(1);
    // Pressing the alert's button also pops the page, leaving the root screen on top.
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
}

TEST_F(OperationalForecastPageTest, AReplyCannotBreakOutOfThePageScript) {
    // Holds both kinds of quotes and a closing script tag followed by a new script. Put into the
    // page's script as it stands, it would end the string and the script.
    const std::string name =
        "Bay \"Quoted\" '</script><script>document.body.setAttribute('data-injected','1')"
        "</script>";
    // Adds an image whose error handler would run code, an opening comment mark, and the bytes of
    // U+2028, a line separator that JSON allows but older JavaScript did not accept inside a
    // string.
    const std::string forecast =
        "Wind </script><img src=x onerror=\"document.body.setAttribute('data-injected',"
        "'2')\"> 10 kts\xE2\x80\xA8next <!-- line";
    const nlohmann::json reply = {{"status", {{"status_code", 0}, {"status_message", "OK"}}},
                                  {"daily_forecasts",
                                   {{{"forecast_name", name},
                                     {"season_status", "active"},
                                     {"forecast", forecast},
                                     {"published_forecast_id", 77},
                                     {"issue_time_local", "2014-03-05 06:00:00"}}}},
                                  {"extended", nlohmann::json::array()}};
    // The reply must be in place before the page opens and asks for it.
    server().setReply(kForecastPath, {.body = reply.dump()});
    openPage("5", "Injected");
    ASSERT_TRUE(driver->waitUntilReady(kRenderedCondition));
    // Both texts would set this attribute if any part of them ran, the name to 1 and the forecast
    // to 2.
    EXPECT_EQ(text("document.body.hasAttribute('data-injected')"), "false");
    EXPECT_EQ(text("document.querySelectorAll('img').length"), "0");
    // A count above 4 would mean that the forecast's text had opened a script element of its own.
    EXPECT_EQ(text("document.querySelectorAll('script').length"), "4")
        << "the libraries, the briefing and ours";
    // Equal texts show that the characters were carried over whole, not stripped or left visibly
    // escaped.
    EXPECT_EQ(text("document.querySelector('#dailyBriefing .fxName').textContent"), name);
    EXPECT_EQ(text("document.querySelector('#dailyBriefing .fxText').textContent"), forecast);
    EXPECT_EQ(page->publishedForecastID(), 77);
}

TEST_F(OperationalForecastPageTest, SavingFilesTheForecastInTheProfileOrSaysItFailed) {
    signInTester();
    // The forecast itself fails to load in all these cases, so saving has to work from the id and
    // name given to the page.
    server().setReply(kForecastPath, {.body = R"({"status":{"status_code":11,"status_message":"Gone"}})"});

    constexpr const char* kSavePath = "/krengine/rest/profile/addContainerToProfile";
    // An empty `profileViewed` removes the setting, which differs from a stored 0, and
    // `activeProfileKnown` decides whether profile 502 is set as active.
    struct Case {
        const char* name;
        const char* forecastId;
        std::optional<std::int64_t> profileViewed;
        bool activeProfileKnown;
        // None: nothing is sent.
        const char* profileSent;
        kit::ProgressHUDDisplay display;
        const char* status;
    };
    // The tester's profiles: 501 (Favorites, the server's default, which
    // holds forecast 812) and 502 (trip), here the active one. A forecast
    // once saved is held: each case saves another.
    const std::vector<Case> cases = {
        {"the profile viewed", "901", 501, true, "501", kit::ProgressHUDDisplay::Image,
         "San Francisco Bay added to Orvenly: Favorites"},
        {"a profile the account lacks", "902", 999, true, "999", kit::ProgressHUDDisplay::Error,
         "Unable to save forecast to active profile."},
        {"none viewed: the active profile", "903", std::nullopt, true, "502", kit::ProgressHUDDisplay::Image,
         "San Francisco Bay added to Orvenly: Favorites"},
        {"profile 0 viewed: the active profile", "904", 0, true, "502", kit::ProgressHUDDisplay::Image,
         "San Francisco Bay added to Orvenly: Favorites"},
        {"none viewed nor active: the server's default", "905", std::nullopt, false, "0",
         kit::ProgressHUDDisplay::Image, "San Francisco Bay added to Orvenly: Favorites"},
        {"a forecast the profile holds", "812", 501, true, nullptr, kit::ProgressHUDDisplay::Image,
         "San Francisco Bay added to Orvenly: Favorites"},
    };
    const auto api = KRAPI::sharedKRAPI();
    // The active profile lives in a shared object. The guard clears it even when an ASSERT ends
    // the test early, so later tests don't inherit 502.
    const fnd::ScopeGuard noActiveProfile([api] { api->setActiveProfile(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting outlasts a case, so it is written or removed each time; otherwise case 903
        // would still see the 999 of the case before.
        if (c.profileViewed) {
            api->saveSettingsValue(fnd::Value(*c.profileViewed), "lastProfileViewed");
        } else {
            api->removeSettingsKey("lastProfileViewed");
        }
        api->setActiveProfile(c.activeProfileKnown ? KRProfile::initWithProfileData(KRDataRow(
                                                         fnd::Value{{"profile_id", 502}, {"name", "Trip"}}))
                                                   : nullptr);
        openPage(c.forecastId, "San Francisco Bay");
        // The page's own load has to end first. Its overlay is then cleared, so that what is read
        // after saving comes from the save.
        ASSERT_TRUE(waitWhileBusy());
        kit::ProgressHUD::resetForTests();
        // Drops earlier requests, so that the count below covers this case alone.
        server().clearRecordedRequests();
        page->saveBriefing();
        ASSERT_TRUE(waitWhileBusy());
        EXPECT_EQ(kit::ProgressHUD::state().display, c.display);
        EXPECT_EQ(kit::ProgressHUD::state().status, c.status);
        const auto sent = server().recordedRequests(kSavePath);
        // No request is expected for 812, which the profile already holds, although the user still
        // sees the message for a successful save.
        ASSERT_EQ(sent.size(), c.profileSent ? 1u : 0u);
        if (c.profileSent) {
            EXPECT_EQ(sent[0].queryValue("profile_id"), c.profileSent);
            EXPECT_EQ(sent[0].queryValue("container_type_id"), "Operational Forecast");
            // Compared as text, so spacing and quotes count: forecast 901 gives
            // {"forecastId":"901"}, with the id as a string.
            EXPECT_EQ(sent[0].queryValue("options"), fnd::format(R"({"forecastId":"%@"})", c.forecastId));
            EXPECT_EQ(sent[0].queryValue("name"), "San Francisco Bay");
        }
        const bool saved = c.display == kit::ProgressHUDDisplay::Image;
        // The star is the second button on the right. Its label changes to "Saved" when the
        // forecast is held and stays "star" after a failure.
        EXPECT_EQ(page->navigationItem()->rightBarButtonItems().at(1)->accessibilityLabel(),
                  saved ? "Saved" : "star");
    }
}

// A guest has no profile on the server: the star asks to sign in rather
// than trying, or telling of a failure.
TEST_F(OperationalForecastPageTest, AGuestsStarAsksToSignIn) {
    // Nobody signs in here, and the fixture's setup has put the access level to 0, which makes the
    // user a guest.
    openPage("812", "San Francisco Bay");
    ASSERT_TRUE(waitWhileBusy());
    kit::ProgressHUD::resetForTests();
    std::vector<std::string> messages;
    // The value is never used; the variable's address identifies the observer when it is added and
    // removed.
    const int observer = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &observer, "MessageNotification", [&](const fnd::Notification& note) {
            // Notifications whose object is not a string are passed over, since reading them as
            // text would throw.
            if (note.object.is_string()) {
                messages.push_back(note.object.get<std::string>());
            }
        });
    page->saveBriefing();
    ASSERT_TRUE(waitWhileBusy());
    // Removed before the test ends, because the callback refers to the local `messages`.
    fnd::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_EQ(messages, std::vector<std::string>{"SignInRequired"});
    EXPECT_FALSE(kit::ProgressHUD::isVisible()) << "no message over the page or its feedback form";
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/addContainerToProfile"), 0u);
}

TEST_F(OperationalForecastPageTest, FeedbackOpensTheFormWithTheForecastAndItsIssue) {
    openPage("812", "San Francisco Bay");
    // The issue's id arrives with the reply. Tapping Feedback earlier could hand the form an empty
    // one.
    ASSERT_TRUE(pumpUntil([&] { return page->publishedForecastID().has_value(); }));
    ui::Driver screen(window_);
    ASSERT_TRUE(screen.tapBarButton("Feedback"));
    advance(1);
    const auto presented =
        std::dynamic_pointer_cast<RotatingNavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    // The form is the root of the presented navigation, hence the first of its controllers.
    const auto form = std::dynamic_pointer_cast<OperationalForecastFeedbackViewController>(
        presented->viewControllers().front());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->forecastID(), "812");
    EXPECT_EQ(form->publishedForecastID(), page->publishedForecastID());
}

TEST_F(OperationalForecastPageTest, SeasonIdsAndTheBannerRoomFollowTheirRules) {
    // No statuses at all and an empty list are separate inputs, and both mean out of season.
    struct SeasonCase {
        std::optional<std::vector<std::string>> statuses;
        bool inSeason;
    };
    // One "active" is enough, even after an "inactive". With "(null)" in front of the same two,
    // the forecast counts as out of season.
    const std::vector<SeasonCase> seasons = {
        {std::nullopt, false},
        {std::vector<std::string>{}, false},
        {std::vector<std::string>{"active"}, true},
        {std::vector<std::string>{"inactive"}, false},
        {std::vector<std::string>{"inactive", "active"}, true},
        {std::vector<std::string>{"(null)", "inactive", "active"}, false},
    };
    for (std::size_t i = 0; i < seasons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OperationalForecastViewController::isInSeason(seasons[i].statuses), seasons[i].inSeason);
    }
    struct IdCase {
        const char* text;
        std::int64_t value;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42x" gives 42. Text without a number gives 0, not an error.
    for (const IdCase& c : std::vector<IdCase>{{"812", 812}, {" 42x", 42}, {"-7", -7}, {"abc", 0}, {"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OperationalForecastViewController::integerValueOf(c.text), c.value);
    }

    // With no daily forecasts the page counts as out of season and raises its alert. Waiting for
    // that alert makes sure the request has been sent before it is looked up.
    server().setReply(kForecastPath, {.body = R"({"status":{"status_code":0},"daily_forecasts":[]})"});
    openPage("abc", "Nothing");
    waitForAlert();
    const auto asked = server().recordedRequests(kForecastPath);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].queryValue("forecast_id"), "0") << "an id that is no number";

    // `lessWidth` and `lessHeight` are the points the web view must give up from the page's size.
    struct LayoutCase {
        const char* name;
        std::optional<std::string> hasAds;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        double lessWidth;
        double lessHeight;
    };
    // A missing "hasAds" leaves room just as "true" does; "false" frees the whole view. The strip
    // lies at the bottom, except on a tablet in landscape, where it takes 160 points from the
    // right: a width of 1024 would leave 864.
    const std::vector<LayoutCase> layouts = {
        {"no ads", std::string("false"), fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait, 0, 0},
        {"phone", std::nullopt, fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait, 0, 50},
        {"tablet portrait", std::string("true"), fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::Portrait, 0, 90},
        {"tablet landscape", std::nullopt, fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::LandscapeRight, 160, 0},
    };
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.name);
        if (c.hasAds) {
            KRAPI::sharedKRAPI()->saveSettingsValue(*c.hasAds, "hasAds");
        } else {
            // Removed, not set to empty, so that the case really tests a missing setting and not
            // what the last case stored.
            KRAPI::sharedKRAPI()->removeSettingsKey("hasAds");
        }
        fnd::Device::setIdiom(c.idiom);
        // Sets the reported orientation without turning the window, so the frame is compared with
        // the page's current bounds.
        fnd::Device::setStatusBarOrientation(c.orientation);
        // Called directly so that the idiom, orientation and setting just changed are applied
        // before the frame is read.
        page->layoutWebView();
        const gfx::Size size = page->view()->bounds().size;
        EXPECT_EQ(page->webView()->frame(),
                  gfx::Rect(0, 0, size.width - c.lessWidth, size.height - c.lessHeight));
    }
}

} // namespace operational_forecast_page_test
