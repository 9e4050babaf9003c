#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/shell/BrowserViewController.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/web/PageDriver.h"
#include "platform/web/WebView.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace {

class BrowserViewControllerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fnd::Log::captureForTests(true);
        // Drops lines left from before, so that a search of the captured log finds only what this
        // test caused.
        fnd::Log::clearCaptured();
        standin = std::make_unique<velmora::test::StandinServer>();
        // Kept as a member so that a test can tell by identity that the stack has come back to
        // this very screen.
        root = fnd::make<ui::ViewController>();
        navigation = fnd::make<ui::NavigationController>(root);
        window = showWindow(navigation);
    }
    // Takes things down from the user to the used: the driver works on the browser's web view, the
    // screens load from the server, and the base fixture goes last because it was set up first.
    void TearDown() override {
        driver.reset();
        browser.reset();
        navigation.reset();
        root.reset();
        window.reset();
        standin.reset();
        fnd::Log::captureForTests(false);
        UiTest::TearDown();
    }

    // Nothing is put between the base address and the path, so the base address has to end with a
    // slash.
    std::string pageUrl(const std::string& name) const {
        return standin->server().baseAddress() + "pages/test/" + name;
    }
    // A browser on `url` pushed over the root screen.
    void pushBrowser(const std::string& url) { pushBrowser(BrowserViewController::initWithUrls(url)); }
    // The driver is made after the push because it is bound to this browser's web view. A second
    // call replaces both members together, so the driver never stays on an earlier browser.
    void pushBrowser(std::shared_ptr<BrowserViewController> screen) {
        browser = std::move(screen);
        navigation->pushViewController(browser, false);
        driver = std::make_unique<web::PageDriver>(browser->webView());
    }
    // What "Open in Browser" of `screen`'s action sheet hands over.
    static std::vector<std::string> openedOutside(BrowserViewController& screen) {
        // The screens passed in here need not have been pushed, so the view is asked for first;
        // the action button is used only after that.
        screen.view();
        // Cleared so that the returned list holds only what this one press opened.
        ui::Application::shared().clearOpenedURLs();
        screen.actionButton()->press();
        const auto sheet =
            std::dynamic_pointer_cast<ui::ActionSheet>(ui::Application::shared().visibleAlertPanel());
        // ASSERT_TRUE works only in functions that return void, so the failure is recorded by hand
        // and an empty list goes back to the caller.
        if (!sheet) {
            ADD_FAILURE() << "no action sheet";
            return {};
        }
        // Button 0 is the one that opens outside; the token test checks the title at that index.
        sheet->pressButton(0);
        return ui::Application::shared().openedURLs();
    }
    // The three waits run in order and stop at the first that times out: the address must match,
    // the engine must finish loading, and the screen's own spinner must have stopped. The last one
    // matters because the tests then read state the screen updates itself. The result is returned,
    // not asserted, so that the calling test can stop.
    bool waitForPage(const std::string& url) {
        return driver->waitFor([&] { return browser->webView()->url() == url; }) &&
               driver->waitUntilLoaded() &&
               driver->waitFor([&] { return !browser->activityIndicator()->isAnimating(); });
    }
    // Waited for apart from the page, so a title that arrives after the load has ended still
    // counts.
    bool waitForTitle(const std::string& title) {
        return driver->waitFor([&] { return browser->title() == title; });
    }
    // Position 4 holds reload or stop, depending on whether a page is loading. With any other
    // number of items the result is null, so a comparison fails instead of reading past the end.
    std::shared_ptr<ui::BarButtonItem> fifthToolbarItem() const {
        const auto& items = browser->toolbar()->items();
        return items.size() == 7 ? items[4] : nullptr;
    }

    std::unique_ptr<velmora::test::StandinServer> standin;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    // Empty until a test sets it; the driver below always belongs to the browser pushed last.
    std::shared_ptr<BrowserViewController> browser;
    std::unique_ptr<web::PageDriver> driver;
};

TEST_F(BrowserViewControllerTest, ControlsFollowTheHistoryAndReloadLoadsTheStartPage) {
    pushBrowser(pageUrl("browser.html"));
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    ASSERT_TRUE(waitForTitle("Browser Page"));
    // The four buttons stand at the even positions 0, 2, 4 and 6. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(browser->toolbar()->items().size(), 7u);
    EXPECT_EQ(browser->toolbar()->items()[0], browser->backButton());
    EXPECT_EQ(browser->toolbar()->items()[2], browser->forwardButton());
    EXPECT_EQ(fifthToolbarItem(), browser->reloadButton());
    EXPECT_EQ(browser->toolbar()->items()[6], browser->actionButton());
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // Following a link adds a second history entry, so Back becomes available while Forward still
    // has nowhere to go.
    ASSERT_TRUE(driver->tapElement("#next"));
    ASSERT_TRUE(waitForPage(pageUrl("second.html")));
    ASSERT_TRUE(waitForTitle("Second Page"));
    EXPECT_TRUE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // Going back leaves second.html ahead in the history, so the two buttons swap states.
    browser->backButton()->press();
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_TRUE(browser->forwardButton()->isEnabled());
    browser->forwardButton()->press();
    ASSERT_TRUE(waitForPage(pageUrl("second.html")));

    // While a page loads the stop button takes the reload button's place;
    // stopping keeps the page on screen.
    standin->server().injectFault("pages/test/browser.html", {.held = true, .times = 1});
    // The fault holds one reply, so the load cannot finish while the stop button is being checked.
    // The item is looked up anew for each press, because the same position holds a different
    // button by then.
    fifthToolbarItem()->press();
    ASSERT_TRUE(driver->waitFor([&] { return browser->activityIndicator()->isAnimating(); }));
    // Waits until the server has the request in hand, so that the stop below interrupts a load
    // that is really under way.
    ASSERT_TRUE(driver->waitFor([&] { return standin->server().heldReplyCount() == 1; }));
    EXPECT_EQ(fifthToolbarItem(), browser->stopButton());
    fifthToolbarItem()->press();
    // Read without waiting: the press itself has to stop the spinner and bring the reload button
    // back.
    EXPECT_FALSE(browser->activityIndicator()->isAnimating());
    EXPECT_EQ(fifthToolbarItem(), browser->reloadButton());
    ASSERT_TRUE(driver->waitUntilLoaded());
    // The reply is let go only after the stop. The reload had asked for browser.html, so an
    // address that is still second.html shows the stopped load did not replace the page. The fault
    // applied once, so the next reload is answered normally.
    standin->server().releaseHeldReplies();
    EXPECT_EQ(browser->webView()->url(), pageUrl("second.html"));

    // Reload goes to the start page, not the page on screen.
    fifthToolbarItem()->press();
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    ASSERT_TRUE(waitForTitle("Browser Page"));
}

// A page its server answers with an error (here the REST server's JSON
// reply for a path it does not have) is covered by a readable message;
// Retry loads the start page again, and a page that comes uncovers it.
TEST_F(BrowserViewControllerTest, AnErrorReplyIsCoveredByAMessageAndRetryLoadsAgain) {
    pushBrowser(pageUrl("browser.html"));
    standin->server().injectFault("pages/test/browser.html",
                                  {.httpStatus = 404, .setBody = R"({"status": 98})"});
    // An error reply still counts as a finished load with its own address, so this wait succeeds
    // and only the message tells that the page failed.
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    ui::Driver screen(window);
    screen.layout();
    EXPECT_TRUE(screen.findByText("This page could not be loaded."));

    standin->server().clearFaults();
    ASSERT_TRUE(screen.tapText("Retry"));
    // The address is the same before and after the retry, so waitForPage alone could pass on the
    // failed page. The status turning to 200 is what tells the new load from the old one.
    ASSERT_TRUE(driver->waitFor([&] { return browser->webView()->httpStatus() == 200; }));
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    screen.layout();
    EXPECT_FALSE(screen.findByText("This page could not be loaded."));
    ASSERT_TRUE(waitForTitle("Browser Page"));
}

TEST_F(BrowserViewControllerTest, ThePageIsMarkedForMobileOnceAndShowsAboveTheToolbar) {
    pushBrowser(pageUrl("browser.html"));
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    ASSERT_TRUE(driver->waitUntilReady("document.documentElement.classList.contains('mobile-app')"));
    const auto classes = driver->evaluate("document.documentElement.className");
    ASSERT_TRUE(classes);
    // Compares the whole attribute instead of searching in it: marking the page twice would give
    // "mobile-app mobile-app" and fail here.
    EXPECT_EQ(classes->string(), "mobile-app");

    // The engine shows the class's effect in a frame of its own.
    const gfx::Color green = gfx::Color::withRGB255(0x1e, 0x8c, 0x3c);
    // Renders again and again until the colour appears. The sample point is 260 points from the
    // left, converted to pixels: in a window 320 points wide drawn 640 pixels wide, x is 260 * 640
    // / 320 = 520.
    ASSERT_TRUE(driver->waitFor([&] {
        const auto frame = ui::Renderer().render(*window);
        return frame && velmora::test::pixelIs(
                            *frame, static_cast<int>(260 * frame->pixelWidth() / window->bounds().width()),
                            frame->pixelHeight() / 2, green, 6);
    }));
    const auto folder = velmora::test::TempHome::makeTemporaryFolder("browser-render");
    const auto file = folder / "browser.png";
    ASSERT_TRUE(ui::Renderer().writePng(*window, file));
    const auto shot = gfx::Image::fromFile(file);
    // The folder goes before the next assertion, which could end the test and leave it behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(shot);
    // The file keeps the pixels, not the scale they were drawn at.
    const double scale = shot->pixelWidth() / window->bounds().width();
    // Both frames are converted to window coordinates; in their own views' coordinates they could
    // be neither compared with each other nor scaled to pixels of the picture.
    const gfx::Rect pageFrame = browser->webView()->convertRectToView(browser->webView()->bounds(), nullptr);
    const gfx::Rect barFrame = browser->toolbar()->convertRectToView(browser->toolbar()->bounds(), nullptr);
    EXPECT_NEAR(pageFrame.maxY(), barFrame.minY(), 0.5) << "the toolbar sits below the page";
    EXPECT_NEAR(barFrame.maxY(), window->bounds().maxY(), 0.5);

    // Right of the link blocks the page's own green shows: the class took
    // effect (without it the page is red).
    const int x = static_cast<int>((pageFrame.minX() + 260) * scale);
    const int y = static_cast<int>((pageFrame.minY() + 150) * scale);
    EXPECT_TRUE(velmora::test::pixelIs(*shot, x, y, gfx::Color::withRGB255(0x1e, 0x8c, 0x3c), 6))
        << velmora::test::describePixel(*shot, x, y);
    // The middle of the toolbar, at the same x, must not be green, which shows that the page does
    // not paint over the bar or through it.
    const int barY = static_cast<int>((barFrame.minY() + barFrame.height() / 2) * scale);
    EXPECT_FALSE(velmora::test::pixelIs(*shot, x, barY, gfx::Color::withRGB255(0x1e, 0x8c, 0x3c), 6))
        << velmora::test::describePixel(*shot, x, barY);
}

TEST_F(BrowserViewControllerTest, TheCloseAddressReturnsToTheRootAndLoadsNothing) {
    pushBrowser(pageUrl("browser.html"));
    ASSERT_TRUE(waitForPage(pageUrl("browser.html")));
    ASSERT_TRUE(driver->tapElement("#close"));
    ASSERT_TRUE(driver->waitFor([&] { return navigation->topViewController() == root; }));
    // The address is unchanged, so the link was acted on and not loaded as a page.
    EXPECT_EQ(browser->webView()->url(), pageUrl("browser.html"));
    const auto lines = fnd::Log::capturedLines();
    // Looks for a captured line that equals this text in full, not for one that merely contains
    // it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "inside if"), lines.end());
}

TEST_F(BrowserViewControllerTest, APageOfAnotherHostCannotCloseTheScreen) {
    // A server of its own, apart from the fixture's, so its page comes from a different address.
    // The browser even starts on that page, so being the start page does not give a page the right
    // to close the screen.
    standin::Server outside;
    ASSERT_TRUE(outside.start());
    standin::Reply html;
    html.contentType = "text/html; charset=utf-8";
    html.body = "<html><body><a id=\"close\" href=\"velmora://closeWebView\">Close</a></body></html>";
    outside.setReply("/elsewhere.html", html);
    const std::string elsewhere = outside.baseAddress() + "elsewhere.html";
    pushBrowser(elsewhere);
    ASSERT_TRUE(waitForPage(elsewhere));

    ASSERT_TRUE(driver->tapElement("#close"));
    // A refusal changes nothing on screen, so the log line is the only sign that the tap was
    // handled. Without this wait the two checks below would pass before anything had happened.
    ASSERT_TRUE(driver->waitFor([&] {
        const auto lines = fnd::Log::capturedLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("another host may not close") != std::string::npos;
        });
    }));
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(browser->webView()->url(), elsewhere);
}

TEST_F(BrowserViewControllerTest, TheOutsideBrowserGetsTheStartPageWithoutTheToken) {
    // The token contains a space, an ampersand and an equals sign on purpose: they must become
    // %20, %26 and %3D, or "x=1" would read as a field of its own.
    const std::string start =
        BrowserViewController::addressWithSessionToken(pageUrl("browser.html"), "tok en&x=1");
    EXPECT_EQ(start, pageUrl("browser.html") + "?tl_token=tok%20en%26x%3D1");
    pushBrowser(BrowserViewController::initWithPage(pageUrl("browser.html"), "tok en&x=1"));
    EXPECT_EQ(browser->url(), start);
    ASSERT_TRUE(waitForPage(start));
    // Moves off the start page, so that the cases below show that the start page is handed over
    // and not the page on screen.
    ASSERT_TRUE(driver->tapElement("#next"));
    ASSERT_TRUE(waitForPage(pageUrl("second.html")));
    // The start address with the token has been loaded by now, and its escaped form must not
    // appear in any captured line.
    for (const auto& line : fnd::Log::capturedLines()) {
        EXPECT_EQ(line.find("tok%20en"), std::string::npos) << line;
    }

    struct Case {
        const char* name;
        long button;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        {"cancel", 1, {}},
        {"open outside", 0, {pageUrl("browser.html")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Openings add up over the cases, so each starts from an empty list.
        ui::Application::shared().clearOpenedURLs();
        browser->actionButton()->press();
        const auto sheet =
            std::dynamic_pointer_cast<ui::ActionSheet>(ui::Application::shared().visibleAlertPanel());
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->numberOfButtons(), 2);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), BrowserViewController::kOpenOutsideTitle);
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Cancel");
        sheet->pressButton(c.button);
        EXPECT_EQ(ui::Application::shared().openedURLs(), c.opened);
    }

    // A page whose address has a query of its own: the token's field follows
    // a second "?", and the page still goes out whole and without it.
    const std::string queried = pageUrl("browser.html") + "?lang=en";
    auto withQuery = BrowserViewController::initWithPage(queried, "tok en&x=1");
    EXPECT_EQ(withQuery->url(), queried + "?tl_token=tok%20en%26x%3D1");
    // Only the token's field is taken off; the page's own "?lang=en" stays.
    EXPECT_EQ(openedOutside(*withQuery), std::vector<std::string>{queried});

    // A start page that is not a web address never leaves the application.
    auto local = BrowserViewController::initWithUrls("file:///nonexistent/velmora/page.html");
    // The application is made to accept every address, so an empty list shows that the screen
    // itself held the file address back.
    ui::Application::shared().setCanOpenURLRule([](const std::string&) { return true; });
    EXPECT_TRUE(openedOutside(*local).empty());
}

TEST_F(BrowserViewControllerTest, PresentedItClosesWithDoneInTheMenuContainerItOpensTheMenu) {
    browser = BrowserViewController::initWithUrls(pageUrl("second.html"));
    auto presented = fnd::make<ui::NavigationController>(browser);
    // Presented inside a navigation controller, so the screen has a bar for its Done button but no
    // screen below it to go back to.
    root->presentViewController(presented, false);
    EXPECT_TRUE(browser->isModal());
    const auto done = browser->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "Done");
    EXPECT_EQ(presented->navigationBar()->tintColor(), gfx::Color::whiteColor());
    done->press();
    EXPECT_FALSE(root->presentedViewController());

    auto centre = BrowserViewController::initWithUrls(pageUrl("second.html"));
    auto centreNavigation = fnd::make<ui::NavigationController>(centre);
    auto container = kit::SideMenuContainer::containerWithCenterViewController(
        centreNavigation, fnd::make<ui::ViewController>(), nullptr);
    window->setRootViewController(container);
    // Lays the container out now, so that the menu button has a place in the window for the tap
    // further down.
    window->layoutIfNeeded();
    EXPECT_FALSE(centre->isModal());
    // The container is not the screen's direct parent; it has to be found through the navigation
    // controller between them.
    EXPECT_EQ(centre->menuContainerViewController(), container);
    const auto menuItem = centre->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(menuItem);
    const auto menuButton = std::dynamic_pointer_cast<ui::Button>(menuItem->customView());
    ASSERT_TRUE(menuButton);
    EXPECT_TRUE(menuButton->backgroundImageForState(ui::ControlState::Normal)) << "the menu_button image";
    EXPECT_EQ(menuButton->accessibilityLabel(), "menu_button");
    ASSERT_TRUE(ui::Driver(window).tap(menuButton));
    // Lets a second pass so that the menu's movement is over before its state is read; the later
    // calls do the same for closing, pushing and going back.
    advance(1);
    EXPECT_EQ(container->menuState(), kit::SideMenuState::LeftMenuOpen);

    // Pushed over another screen of the centre (the settings' help rows),
    // the way back replaces the menu button.
    container->setMenuState(kit::SideMenuState::Closed);
    advance(1);
    auto pushed = BrowserViewController::initWithUrls(pageUrl("second.html"));
    centreNavigation->pushViewController(pushed, false);
    advance(1);
    EXPECT_FALSE(pushed->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(ui::Driver(window).tapBackButton());
    advance(1);
    EXPECT_EQ(centreNavigation->topViewController(), centre);
}

} // namespace
