#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/KRWebView.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/PageDriver.h"
#include "platform/web/WebView.h"
#include "support/LogCapture.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace {

// Counts instead of setting a flag, so a screen that reported its closing twice would fail the
// checks for exactly 1.
class TitledPageCloseRecorder : public KRWebViewDelegate {
public:
    void krWebViewClose() override { ++closes; }
    int closes = 0;
};

class KRWebViewTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        standin = std::make_unique<velmora::test::StandinServer>();
        window = showWindow();
        // Made for use without a navigation controller, so its view is added to the window by hand
        // and closing has to take that view out again.
        page = KRWebView::initWithNavigationController(false);
        window->addSubview(page->view());
        recorder = std::make_shared<TitledPageCloseRecorder>();
        page->setDelegate(recorder);
        driver = std::make_unique<web::PageDriver>(page->webView());
    }
    void TearDown() override {
        // The driver works on the page's web view, so it goes before the page, and the server goes
        // after everything that loads from it.
        driver.reset();
        page.reset();
        window.reset();
        standin.reset();
        UiTest::TearDown();
    }

    std::string pageUrl(const std::string& name) const {
        return standin->server().baseAddress() + "pages/test/" + name;
    }
    // Takes a bare file name and compares the whole address, so it cannot be used for an address
    // with a query; those tests wait for the full address themselves.
    bool waitForPage(const std::string& name) {
        return driver->waitFor([&] { return page->webView()->url() == pageUrl(name); }) &&
               driver->waitUntilLoaded();
    }
    void navigate(const std::string& url) {
        // The address is placed between single quotes in the script, so it must not contain one.
        // The trailing "true" gives the script a plain result to return. A failure here leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(driver->evaluate("window.location.href = '" + url + "'; true"));
    }
    std::string shownTitle() { return page->titelView()->titleLabel()->text(); }

    std::unique_ptr<velmora::test::StandinServer> standin;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRWebView> page;
    std::shared_ptr<TitledPageCloseRecorder> recorder;
    std::unique_ptr<web::PageDriver> driver;
};

TEST_F(KRWebViewTest, AQuerySetsTheTitleAndBackWhichLoadsTheUnescapedAddress) {
    page->openURL(pageUrl("first.html"), "Terms", false);
    ASSERT_TRUE(waitForPage("first.html"));
    EXPECT_EQ(shownTitle(), "Terms");
    EXPECT_FALSE(page->webView()->isHidden());

    // "xtitleString" stands first on purpose: a search for "titleString=" anywhere in the query
    // would find "Wrong", so the field's whole name has to match. The back address is escaped so
    // that its own characters cannot be taken for parts of the query.
    const std::string query = "?xtitleString=Wrong&titleString=Help&backURL=" +
                              fnd::UrlEscape::escapeComponent(pageUrl("first.html")) + "&backString=Done";
    navigate(pageUrl("second.html") + query);
    ASSERT_TRUE(driver->waitFor([&] { return page->webView()->url() == pageUrl("second.html") + query; }));
    ASSERT_TRUE(driver->waitUntilLoaded());
    EXPECT_EQ(shownTitle(), "Help");
    EXPECT_EQ(page->cancelBtn()->title(), "Done");
    EXPECT_EQ(page->backURL(), pageUrl("first.html"));

    // With a web address kept from the query, Back loads that address and the screen stays open,
    // so no closing is counted.
    page->cancelAction();
    ASSERT_TRUE(waitForPage("first.html"));
    EXPECT_EQ(page->cancelBtn()->title(), "Back") << "each navigation resets the Back button";
    EXPECT_EQ(recorder->closes, 0);
}

TEST_F(KRWebViewTest, ANonWebBackAddressIsRefusedAndBackCloses) {
    page->openURL(pageUrl("first.html"), "Terms", false);
    ASSERT_TRUE(waitForPage("first.html"));
    const std::string query = "?backURL=" + fnd::UrlEscape::escapeComponent("file:///etc/passwd");
    navigate(pageUrl("second.html") + query);
    ASSERT_TRUE(driver->waitFor([&] { return page->webView()->url() == pageUrl("second.html") + query; }));
    ASSERT_TRUE(driver->waitUntilLoaded());
    // The address is kept as it was given; it is refused only when Back comes to use it.
    EXPECT_EQ(page->backURL(), "file:///etc/passwd");

    page->cancelAction();
    // Checked without waiting, as the closing happens within cancelAction itself.
    EXPECT_EQ(recorder->closes, 1);
    EXPECT_FALSE(page->view()->superview());
    EXPECT_EQ(page->webView()->url(), pageUrl("second.html") + query);
}

TEST_F(KRWebViewTest, TheCloseAddressClosesThePage) {
    page->openURL(pageUrl("first.html"), "Terms", false);
    ASSERT_TRUE(waitForPage("first.html"));
    navigate("velmora://closewebview");
    ASSERT_TRUE(driver->waitUntilLoaded());
    // The driver has been waited on first, so the zero is read after the navigation and not before
    // it.
    EXPECT_EQ(recorder->closes, 0) << "only the exact address closes the page";
    navigate(KRWebView::kCloseAddress);
    ASSERT_TRUE(driver->waitFor([&] { return recorder->closes == 1; }));
    EXPECT_FALSE(page->view()->superview());
    // The close address is acted on and never loaded, so the web view still holds the page it came
    // from.
    EXPECT_EQ(page->webView()->url(), pageUrl("first.html"));
}

// The screen shows the help host's pages, which may link anywhere; the
// pages found there must not drive it.
TEST_F(KRWebViewTest, APageOfAnotherHostNeitherSetsTheBarNorClosesTheScreen) {
    standin::Server outside;
    ASSERT_TRUE(outside.start());
    standin::Reply html;
    html.contentType = "text/html; charset=utf-8";
    html.body = "<html><body><p>Elsewhere</p></body></html>";
    outside.setReply("/elsewhere.html", html);
    const std::string elsewhere = outside.baseAddress() + "elsewhere.html";
    velmora::test::LogCapture log;
    // Counts the refusals instead of looking for one, because the log keeps the earlier lines. The
    // first address must bring the count to 1 and the second to 2, so the second wait cannot be
    // satisfied by the first refusal.
    const auto refusals = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("another host may not close") != std::string::npos;
        });
    };

    page->openURL(pageUrl("first.html"), "Terms", false);
    ASSERT_TRUE(waitForPage("first.html"));
    navigate(elsewhere);
    ASSERT_TRUE(driver->waitFor([&] { return page->webView()->url() == elsewhere; }));
    ASSERT_TRUE(driver->waitUntilLoaded());
    long expectedRefusals = 0;
    for (const char* address : {KRWebView::kCloseAddress, KRWebView::kFreeSignUpAddress}) {
        SCOPED_TRACE(address);
        navigate(address);
        ASSERT_TRUE(driver->waitFor([&] { return refusals() == expectedRefusals + 1; }));
        ++expectedRefusals;
        EXPECT_EQ(recorder->closes, 0);
        EXPECT_TRUE(page->view()->superview());
        EXPECT_FALSE(page->signUpViewController());
    }

    // The address being opened is on the help host, but the page that opens it is not. The query
    // must be ignored for that reason, so the title, the button and the missing back address stay
    // as they were.
    const std::string query =
        "?titleString=Pwned&backURL=" + fnd::UrlEscape::escapeComponent(elsewhere) + "&backString=Pwned";
    navigate(pageUrl("second.html") + query);
    ASSERT_TRUE(driver->waitFor([&] { return page->webView()->url() == pageUrl("second.html") + query; }));
    ASSERT_TRUE(driver->waitUntilLoaded());
    EXPECT_EQ(shownTitle(), "Terms");
    EXPECT_EQ(page->cancelBtn()->title(), "Back");
    EXPECT_FALSE(page->backURL().has_value());

    // Back on the help host's own page, its pages steer the screen again.
    navigate(KRWebView::kCloseAddress);
    ASSERT_TRUE(driver->waitFor([&] { return recorder->closes == 1; }));
    EXPECT_FALSE(page->view()->superview());
}

// Pushed over the settings screen, the page leaves the stack as it closes,
// rather than leaving the bar over an empty screen; for a guest the free
// sign-up form takes its place, so that a sign-up returns to the settings.
TEST_F(KRWebViewTest, InsideANavigationControllerItLeavesTheStackAndTheSignUpFormTakesItsPlace) {
    struct Case {
        const char* name;
        const char* address;
        // 0 stands for a guest and 1 for a member, and only the guest is offered the form.
        std::uint64_t accessLevel;
        bool signUpFormOnTop;
    };
    const Case cases[] = {{"guest signs up", KRWebView::kFreeSignUpAddress, 0, true},
                          {"member signs up", KRWebView::kFreeSignUpAddress, 1, false},
                          {"close", KRWebView::kCloseAddress, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KRAPI::sharedKRAPI()->setAccessLevel(c.accessLevel);
        const auto root = fnd::make<ui::ViewController>();
        const auto navigation = fnd::make<ui::NavigationController>(root);
        const auto shown = showWindow(navigation);
        const auto pushed = KRWebView::initWithNavigationController(true);
        const auto closes = std::make_shared<TitledPageCloseRecorder>();
        pushed->setDelegate(closes);
        navigation->pushViewController(pushed, false);
        // The fixture's driver and navigate() belong to the fixture's own page, so the pushed page
        // gets its own driver and the script is run through it directly.
        web::PageDriver pushedDriver(pushed->webView());
        pushed->openURL(pageUrl("first.html"), "Terms", false);
        ASSERT_TRUE(pushedDriver.waitFor([&] { return pushed->webView()->url() == pageUrl("first.html"); }));
        ASSERT_TRUE(pushedDriver.waitUntilLoaded());

        ASSERT_TRUE(pushedDriver.evaluate(std::string("window.location.href = '") + c.address + "'; true"));
        ASSERT_TRUE(pushedDriver.waitFor([&] { return closes->closes == 1; }));
        const auto& stack = navigation->viewControllers();
        EXPECT_EQ(std::find(stack.begin(), stack.end(), pushed), stack.end());
        // The root is always left; with the form on top of it there are two screens, otherwise
        // one. The size is asserted before the ends of the stack are read.
        ASSERT_EQ(stack.size(), c.signUpFormOnTop ? 2u : 1u);
        EXPECT_EQ(stack.front(), root);
        if (c.signUpFormOnTop) {
            ASSERT_TRUE(pushed->signUpViewController());
            // Compared by identity: the screen on top has to be the very form that the closed page
            // made.
            EXPECT_EQ(stack.back(), pushed->signUpViewController());
        }
    }
    // The access level lives in the shared KRAPI object and would otherwise carry over into later
    // tests.
    KRAPI::sharedKRAPI()->setAccessLevel(0);
}

TEST_F(KRWebViewTest, InsideANavigationControllerItTurnsWithTheScreenOverTheTiledBackground) {
    auto pushed = KRWebView::initWithNavigationController(true);
    auto navigation = fnd::make<ui::NavigationController>(pushed);
    auto turning = showWindow(navigation);
    ASSERT_TRUE(pushed->view()->backgroundColor().patternImage()) << "the background-tile pattern";
    EXPECT_EQ(navigation->navigationBar()->tintColor(), gfx::Color::whiteColor());

    ASSERT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    // Makes sure that the bounds really turned; with upright bounds the frame check below would
    // prove nothing about rotation.
    ASSERT_GT(screen.size.width, screen.size.height);
    // The frame follows from the turned bounds: on a screen of 480 by 320 the web view starts at y
    // = 20, is 480 wide and 320 - 88 = 232 high, and so ends at 252.
    EXPECT_EQ(pushed->webView()->frame(), gfx::Rect(0, 20, screen.size.width, screen.size.height - 88));
}

} // namespace
