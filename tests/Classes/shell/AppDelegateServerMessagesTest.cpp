/*
 * Checks how messages from the server become alerts and what their buttons may open. One test
 * follows the full path from a session token check through the server's answer to the alert on
 * screen, its drawn pixels and a tap. The others hand messages straight to dispatchAlertMessage.
 * The delegate keeps the actions of the latest message in messageButtonArray, and a pressed button
 * is judged by the addresses the application has opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/app/AppDelegateWindowTest.h"
#include "support/ui/UiTestSupport.h"

namespace {

using MessageAction = KRApplicationServices::MessageAction;

constexpr const char* kServerMessageRiderAccount = "rider@example.com";

class AppDelegateServerMessagesTest : public velmora::test::AppDelegateWindowTest {
protected:
    // Picks out server messages by their tag, so other alerts on screen do not disturb the counts.
    std::vector<std::shared_ptr<ui::AlertView>> messageAlerts() const {
        return alertsWithTag(AppDelegate::kServerMessageAlertTag);
    }
    std::vector<std::string> buttonTitles(const ui::AlertView& alert) const {
        std::vector<std::string> titles;
        for (long index = 0; index < alert.numberOfButtons(); ++index) {
            titles.push_back(alert.buttonTitleAtIndex(index));
        }
        return titles;
    }
    // Refers to the application's running list, which grows until it is cleared, so comparisons
    // cover everything opened since then.
    const std::vector<std::string>& opened() const { return ui::Application::shared().openedURLs(); }
};

TEST_F(AppDelegateServerMessagesTest, MessageFromTheSessionShowsOncePerRunWithItsButtons) {
    const std::string token = session().issueToken();
    ASSERT_TRUE(session().signIn(token, kServerMessageRiderAccount));
    // The API reads its token from the settings, so the one just signed in at the test server has
    // to be stored before the check.
    KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
    // The start-up empties the delivered messages at each launch.
    app->userDefaults()->setObject("deliveredMessagesArray", fnd::Value::array());

    int checks = 0;
    // The same session is checked twice in one run. Waiting for the exact request count proves
    // that the second check reached the server as well.
    for (int run = 0; run < 2; ++run) {
        KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
        ++checks;
        ASSERT_TRUE(pumpUntil([this, checks] {
            return server().requestCount("/krengine/rest/session/checkToken") ==
                   static_cast<std::size_t>(checks);
        }));
        fnd::MainLoop::main().runPending();
    }
    ASSERT_TRUE(pumpUntil([this] { return !messageAlerts().empty(); }));
    fnd::MainLoop::main().runPending();
    const auto alerts = messageAlerts();
    // Two checks must give one alert, since a message already delivered is not shown again.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Welcome aboard");
    EXPECT_EQ(alerts[0]->message(), "Forecast maps now reach ten days ahead.");
    EXPECT_EQ(buttonTitles(*alerts[0]), (std::vector<std::string>{"Read more", "Close"}));
    EXPECT_EQ(app->messageButtonArray().size(), 2u);

    // What the user sees: the message over the dimmed screen, its buttons
    // under it.
    ui::Driver driver(window);
    EXPECT_TRUE(driver.findByText("Welcome aboard"));
    EXPECT_TRUE(driver.findByText("Read more"));
    const auto image = ui::Renderer(2).render(*window);
    ASSERT_TRUE(image);
    const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-server-message");
    // Writing the picture and reading it back shows that the file is a usable image. These checks
    // do not stop the test on failure, so the folder is still removed.
    EXPECT_TRUE(image->writePng(folder / "server-message.png"));
    EXPECT_TRUE(gfx::Image::fromFile(folder / "server-message.png"));
    std::filesystem::remove_all(folder);
    const gfx::Rect frame = alerts[0]->frame();
    // The picture is drawn at scale 2, so points are doubled to get pixels. With a frame top of
    // 100, the row is (100 + 6) * 2 = 212, just inside the alert's upper edge.
    const int insideX = static_cast<int>(frame.midX() * 2),
              insideY = static_cast<int>((frame.minY() + 6) * 2);
    EXPECT_TRUE(velmora::test::pixelIs(*image, insideX, insideY, gfx::Color::withWhite(0.97, 1), 12))
        << velmora::test::describePixel(*image, insideX, insideY);
    // Pixel 4, 200 is point 2, 100, close to the left edge and away from the alert. Plain white
    // there would mean that no dimming was drawn.
    EXPECT_FALSE(velmora::test::pixelIs(*image, 4, 200, gfx::Color::withWhite(1, 1), 12))
        << "the screen behind is dimmed";

    // The tap goes through the window to the button found by its text, where the other tests press
    // by index.
    EXPECT_TRUE(driver.tapText("Read more"));
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://www.velmora.example/news/forecast-maps"}));
    EXPECT_TRUE(messageAlerts().empty());
}

TEST_F(AppDelegateServerMessagesTest, ButtonsOpenOnlyWebAddressesOfTheirOpenAction) {
    struct Case {
        MessageAction action;
        // Addresses expected to be opened, in full. An empty list means that the button just
        // closes the alert.
        std::vector<std::string> opened;
    };
    // Types "0" and "url" open their address, while "1" and "dismiss" do not, even with a good
    // one. The scheme may be in capitals and is passed on as written. A space becomes %20 and ü
    // becomes its two UTF-8 bytes %C3%BC, but an existing %20 is not escaped a second time.
    // Script, file and the app's own schemes are refused, as are an https address without a host
    // and one without a scheme.
    const Case cases[] = {
        {{"0", "Open", "https://example.org/a?b=c#d"}, {"https://example.org/a?b=c#d"}},
        {{"url", "Open", "HTTP://example.org/x"}, {"HTTP://example.org/x"}},
        {{"0", "Open", "https://example.org/a b/ü"}, {"https://example.org/a%20b/%C3%BC"}},
        {{"0", "Open", "https://example.org/already%20escaped"}, {"https://example.org/already%20escaped"}},
        {{"1", "Later", "https://example.org/a"}, {}},
        {{"dismiss", "Close", ""}, {}},
        {{"0", "Open", "javascript:alert(1)"}, {}},
        {{"0", "Open", "file:///etc/passwd"}, {}},
        {{"0", "Open", "velmora:map/37.8/-122.45/10/obs"}, {}},
        {{"0", "Open", "https:///no-host"}, {}},
        {{"0", "Open", "example.org/a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.url + " of type " + c.action.type);
        // Addresses opened in earlier cases would otherwise appear in this comparison.
        ui::Application::shared().clearOpenedURLs();
        app->dispatchAlertMessage("News", "Something new", {c.action});
        auto alerts = messageAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        alerts[0]->pressButton(0);
        EXPECT_EQ(opened(), c.opened);
        EXPECT_TRUE(messageAlerts().empty());
        EXPECT_TRUE(menu->commands.empty()) << "the application's own addresses are not followed";
    }
}

TEST_F(AppDelegateServerMessagesTest, NewerMessageReplacesTheActionsAndAMessageWithoutActionsCanBeClosed) {
    app->dispatchAlertMessage("First", "One", {{"0", "Open", "https://example.org/first"}});
    app->dispatchAlertMessage("Second", "Two",
                              {{"1", "Later", ""}, {"0", "Open", "https://example.org/second"}});
    // The second message replaces the stored actions as a whole and does not add to them, although
    // both alerts stay open.
    EXPECT_EQ(app->messageButtonArray(),
              (std::vector<MessageAction>{{"1", "Later", ""}, {"0", "Open", "https://example.org/second"}}));
    auto alerts = messageAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    // The newer alert is last in the list. Its button 1 belongs to the second stored action, so
    // the index has to match the order in which the actions were given.
    alerts[1]->pressButton(1);
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://example.org/second"}));

    app->dispatchAlertMessage("Notice", "Nothing to do", {});
    alerts = messageAlerts();
    // First is still open and Notice has joined it, while Second was closed by its button.
    ASSERT_EQ(alerts.size(), 2u);
    // Without actions a single OK button is added, so the user has a way to close the alert.
    EXPECT_EQ(buttonTitles(*alerts[1]), (std::vector<std::string>{"OK"}));
    alerts[1]->pressButton(0);
    EXPECT_EQ(messageAlerts().size(), 1u);
    // The one address is from Second, so OK opened nothing.
    EXPECT_EQ(opened().size(), 1u);
}

} // namespace
