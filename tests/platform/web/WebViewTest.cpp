#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include <glib-object.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Passkey.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/PageDriver.h"
#include "platform/web/ScriptResult.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebError.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "support/LogCapture.h"
#include "support/ProcessField.h"
#include "support/RawReplyServer.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::EventLog;
using velmora::test::pixelIs;
using velmora::test::RawReplyServer;

namespace web_view_test {

// The engine's helper processes end with the test program, as the host ends
// them: one left behind, stopped, kept the test runner waiting for ever on
// the output it still held open.
class EndEngineHelpers : public testing::Environment {
public:
    void TearDown() override { web::WebEngine::endHelperProcesses(); }
};
const testing::Environment* const kEndEngineHelpers = testing::AddGlobalTestEnvironment(new EndEngineHelpers);

// The engine saves what it would not show in the home folder: here, and for
// its helper processes, the home is a folder of the tests' own, set before
// anything in the process has asked where the home is.
class HomeOfTheirOwn : public testing::Environment {
public:
    void SetUp() override {
        std::filesystem::create_directory(home());
        g_setenv("HOME", home().c_str(), TRUE);
        // Where the user's folders are named, the Downloads folder among
        // them, and where the engine keeps what it finds out once.
        g_setenv("XDG_CONFIG_HOME", (folder() / "config").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), TRUE);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
    static std::filesystem::path home() { return folder() / "home"; }

private:
    static const std::filesystem::path& folder() {
        static const std::filesystem::path made = velmora::test::TempHome::makeTemporaryFolder("web-home");
        return made;
    }
};
const testing::Environment* const kHomeOfTheirOwn = testing::AddGlobalTestEnvironment(new HomeOfTheirOwn);

// Writes what the view tells it, one line per callback, and refuses the
// addresses it is given.
class RecordingDelegate : public web::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(web::WebView&, const web::NavigationRequest& request) override {
        const bool allowed = !refused.contains(request.url);
        events.push_back(std::string(allowed ? "should " : "refuse ") + request.url + " (" +
                         web::navigationTypeName(request.navigationType) + ")");
        return allowed;
    }
    void webViewDidStartLoad(web::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(web::WebView& view) override {
        events.push_back("finish");
        titlesAtFinish.push_back(view.title());
        ++finished;
    }
    void webViewDidFailLoadWithError(web::WebView&, const web::WebError& error) override {
        events.push_back("fail");
        errors.push_back(error);
        ++failed;
    }

    // Finished or failed loads.
    int outcomes() const { return finished + failed; }

    std::set<std::string> refused;
    EventLog events;
    std::vector<std::string> titlesAtFinish;
    std::vector<web::WebError> errors;
    int finished = 0;
    int failed = 0;
};

// A page in two bands, blue above red, each half the view's first height.
const std::string kTwoBands =
    "<html><body style=\"margin:0\"><div style=\"height:240px;background:#1040d0\"></div>"
    "<div style=\"height:240px;background:#d02020\"></div></body></html>";

class WebViewTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        standin_ = std::make_unique<velmora::test::StandinServer>();
        window_ = showWindow();
        view_ = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
        window_->addSubview(view_);
        delegate_ = std::make_shared<RecordingDelegate>();
        view_->setDelegate(delegate_);
        driver_ = std::make_unique<web::PageDriver>(view_);
    }

    void TearDown() override {
        web::WebEngine::setPagesPerSharedProcessForTests(0);
        driver_.reset();
        view_.reset();
        window_.reset();
        standin_.reset();
        UiTest::TearDown();
    }

    std::string pageUrl(const std::string& name) const {
        return standin_->server().baseAddress() + "pages/test/" + name;
    }

    // The same page of the stand-in as another site's (by the host's name
    // instead of its address).
    std::string pageUrlOfAnotherSite(const std::string& name) const {
        std::string url = pageUrl(name);
        url.replace(url.find("127.0.0.1"), 9, "localhost");
        return url;
    }

    // The two bands loaded and shown, the page at rest.
    bool showTwoBands() {
        view_->loadHTMLString(kTwoBands, pageUrl("bands.html"));
        return driver_->waitFor([&] { return delegate_->finished > 0; }) &&
               driver_->waitFor([] { return !web::WebView::anyPageInProgress(); });
    }

    // Loads a page of the stand-in and waits until it is on screen, as a
    // user would before touching it.
    bool load(const std::string& name) {
        const int before = delegate_->outcomes();
        view_->loadRequest(pageUrl(name));
        return driver_->waitFor([&] { return delegate_->outcomes() > before; }) &&
               driver_->waitUntilLoaded() && driver_->settle();
    }

    // The screen's page goes and the next screen's is made, as the user
    // moves on.
    bool loadInANewPage(const std::string& name) {
        showANewView();
        return load(name);
    }

    void showANewView() {
        driver_.reset();
        view_->removeFromSuperview();
        view_ = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
        window_->addSubview(view_);
        view_->setDelegate(delegate_);
        driver_ = std::make_unique<web::PageDriver>(view_);
    }

    // A new view; `fromAnotherSite`, it first shows another site's page, so
    // that the engine moves its next page of the stand-in to another web
    // process, where it loads under a new identifier before its view hears
    // of it.
    bool showANewView(bool fromAnotherSite) {
        showANewView();
        if (!fromAnotherSite) {
            return true;
        }
        view_->loadRequest(pageUrlOfAnotherSite("first.html"));
        return driver_->waitUntilLoaded() && view_->title() == "First Page";
    }

    web::ScriptResult evaluate(const std::string& script) {
        auto result = driver_->evaluate(script);
        EXPECT_TRUE(result.has_value()) << script;
        return result.value_or(web::ScriptResult{});
    }

    // The view's page loads a part that stays under way and one that
    // breaks a limit, beside another view's page loading from the same
    // server.
    void stopsAloneAndCutsWhatItWasLoading() {
        web::EngineLoadLimits patient;
        patient.timeoutSeconds = 600;
        web::WebEngine::setLoadLimitsForTests(patient);
        const fnd::ScopeGuard usualLimits([] { web::WebEngine::setLoadLimitsForTests(std::nullopt); });
        std::atomic<int> heldParts{0};
        std::atomic<int> cutParts{0};
        std::promise<void> go;
        std::promise<void> release;
        // Each picture brings half of itself. "held.png?cut" then waits to be
        // hung up on, "held.png?released" brings the rest once released, and
        // "stalls.png" nothing more. "go" answers once the test says so.
        RawReplyServer server([&heldParts, &cutParts, goes = go.get_future().share(),
                               released =
                                   release.get_future().share()](RawReplyServer::Connection& connection) {
            if (!connection.readHead()) {
                return;
            }
            const std::string& head = connection.head();
            if (head.find(" /go") != std::string::npos) {
                goes.wait();
                connection.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\ngo");
            } else if (connection.send(
                           "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 8\r\n\r\nhalf") &&
                       head.find(" /held.png") != std::string::npos) {
                ++heldParts;
                if (head.find("held.png?cut") != std::string::npos) {
                    connection.waitForHangUp();
                    ++cutParts;
                    return;
                }
                released.wait();
                connection.send("done");
            }
            connection.waitForHangUp();
        });
        bool goSaid = false;
        bool releaseSaid = false;
        const auto sayGo = [&] {
            if (!std::exchange(goSaid, true)) {
                go.set_value();
            }
        };
        const auto releaseHeldPart = [&] {
            if (!std::exchange(releaseSaid, true)) {
                release.set_value();
            }
        };
        // Also when the test ends early: the server's threads end before it goes.
        const fnd::ScopeGuard letTheServerEnd([&] {
            sayGo();
            releaseHeldPart();
        });
        auto other = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 100));
        window_->addSubview(other);
        auto otherDelegate = std::make_shared<RecordingDelegate>();
        other->setDelegate(otherDelegate);
        web::PageDriver otherDriver(other);
        other->loadHTMLString("<img src=\"held.png?released\">", server.baseAddress());
        view_->loadHTMLString(
            "<img src=\"held.png?cut\"><script>fetch('go').then(function () {"
            " window.stalling = new Image(); window.stalling.src = 'stalls.png'; });</script>",
            server.baseAddress());
        ASSERT_TRUE(driver_->waitFor([&] { return heldParts == 2; }));

        // Only the part that starts from now on runs out of time.
        web::EngineLoadLimits impatient = patient;
        impatient.timeoutSeconds = 2;
        web::WebEngine::setLoadLimitsForTests(impatient);
        sayGo();
        ASSERT_TRUE(driver_->waitFor([&] { return !view_->limitStop().empty(); }));
        EXPECT_NE(view_->limitStop().find("stalls.png: no whole reply came within 2 seconds"),
                  std::string::npos)
            << view_->limitStop();
        EXPECT_TRUE(driver_->waitFor([&] { return cutParts == 1; }))
            << "the stopped page's other part was let go";

        releaseHeldPart();
        ASSERT_TRUE(otherDriver.waitFor([&] { return otherDelegate->outcomes() == 1; }));
        EXPECT_EQ(otherDelegate->finished, 1) << "the other page loaded";
        EXPECT_TRUE(other->limitStop().empty()) << other->limitStop();
        other->removeFromSuperview();
    }

    std::unique_ptr<velmora::test::StandinServer> standin_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<web::WebView> view_;
    std::shared_ptr<RecordingDelegate> delegate_;
    std::unique_ptr<web::PageDriver> driver_;
};

TEST_F(WebViewTest, LoadsAStandinPageAndReadsItsTitle) {
    ASSERT_TRUE(load("first.html"));

    EXPECT_EQ(delegate_->events,
              (EventLog{"should " + pageUrl("first.html") + " (other)", "start", "finish"}));
    EXPECT_EQ(delegate_->titlesAtFinish, std::vector<std::string>{"First Page"});
    EXPECT_EQ(view_->title(), "First Page");
    EXPECT_EQ(view_->url(), pageUrl("first.html"));
    EXPECT_FALSE(view_->isLoading());
    EXPECT_FALSE(view_->canGoBack());
    EXPECT_EQ(standin_->server().requestCount("pages/test/first.html"), 1u);
}

TEST_F(WebViewTest, FollowsALinkTappedOrClickedByScriptAndGoesBack) {
    struct Case {
        const char* name;
        bool byTap;
        const char* link;
    };
    // A link into a new window opens here: there are no other windows.
    for (const Case& c : {Case{"finger tap", true, "next"}, Case{"script click", false, "next"},
                          Case{"link to a new window", false, "window"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load("first.html"));
        delegate_->events.clear();
        const int before = delegate_->finished;

        if (c.byTap) {
            ASSERT_TRUE(driver_->tapElement(std::string("#") + c.link));
        } else {
            ASSERT_TRUE(evaluate("document.getElementById('" + std::string(c.link) + "').click(); true").ok);
        }
        ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before; }));

        EXPECT_EQ(delegate_->events,
                  (EventLog{"should " + pageUrl("second.html") + " (link clicked)", "start", "finish"}));
        EXPECT_EQ(view_->title(), "Second Page");
        EXPECT_TRUE(view_->canGoBack());

        delegate_->events.clear();
        view_->goBack();
        ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before + 1; }));
        EXPECT_EQ(view_->title(), "First Page");
        EXPECT_TRUE(view_->canGoForward());
        ASSERT_FALSE(delegate_->events.empty());
        EXPECT_EQ(delegate_->events.front(), "should " + pageUrl("first.html") + " (back/forward)");
    }
}

TEST_F(WebViewTest, RefusedAddressIsCaughtBeforeAnythingLoads) {
    ASSERT_TRUE(load("first.html"));
    delegate_->refused.insert("velmora://closeWebView");

    struct Case {
        const char* name;
        std::function<void()> navigate;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a tapped link", [&] { ASSERT_TRUE(driver_->tapElement("#close")); },
         "refuse velmora://closeWebView (link clicked)"},
        {"a page's script", [&] { view_->evaluateJavaScript("location.href = 'velmora://closeWebView'"); },
         "refuse velmora://closeWebView (other)"},
        {"the application's code", [&] { view_->loadRequest("velmora://closeWebView"); },
         "refuse velmora://closeWebView (other)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_->events.clear();
        c.navigate();
        ASSERT_TRUE(driver_->waitFor([&] { return !delegate_->events.empty(); }));
        ASSERT_TRUE(driver_->waitUntilLoaded());
        // Whatever else was due has run: still nothing started.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(delegate_->events, EventLog{c.expected});
        EXPECT_EQ(view_->title(), "First Page");
        EXPECT_EQ(view_->url(), pageUrl("first.html"));
    }
}

TEST_F(WebViewTest, ReportsLoadFailures) {
    // A port that was free a moment ago: nothing listens there.
    std::string refusedAddress;
    {
        standin::Server closed;
        ASSERT_TRUE(closed.start());
        refusedAddress = closed.baseAddress() + "nothing.html";
        closed.stop();
    }
    struct Case {
        const char* name;
        std::string url;
        web::WebError::Domain domain;
        bool refuseEngine = false;
    };
    const std::vector<Case> cases = {
        {"connection refused", refusedAddress, web::WebError::Domain::Network},
        {"missing file", "file:///nonexistent/velmora/page.html", web::WebError::Domain::Network},
        {"unknown scheme let through", "nosuchscheme://page", web::WebError::Domain::Policy},
        {"not an address", "not an address at all", web::WebError::Domain::BadAddress},
        {"empty", "", web::WebError::Domain::BadAddress},
        {"engine unable to start", pageUrl("first.html"), web::WebError::Domain::Engine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::WebEngine::setRefusedForTests(c.refuseEngine);
        auto view = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
        auto delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
        web::PageDriver driver(view);

        view->loadRequest(c.url);
        EXPECT_TRUE(driver.waitFor([&] { return delegate->outcomes() > 0; }));
        EXPECT_TRUE(driver.waitUntilLoaded());
        web::WebEngine::setRefusedForTests(false);

        EXPECT_EQ(delegate->finished, 0);
        ASSERT_EQ(delegate->failed, 1);
        EXPECT_EQ(delegate->errors[0].domain, c.domain) << delegate->errors[0].description();
        EXPECT_FALSE(delegate->errors[0].cancelled);
        EXPECT_FALSE(delegate->errors[0].message.empty());
        EXPECT_FALSE(view->isLoading());
    }
}

TEST_F(WebViewTest, StoppingALoadReportsItCancelled) {
    standin_->server().injectFault("pages/test/second.html", {.held = true});
    view_->loadRequest(pageUrl("second.html"));
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->events.size() >= 2; }));
    EXPECT_TRUE(view_->isLoading());

    view_->stopLoading();
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->outcomes() > 0; }));
    standin_->server().clearFaults();
    standin_->server().releaseHeldReplies();
    ASSERT_EQ(delegate_->failed, 1);
    EXPECT_TRUE(delegate_->errors[0].cancelled);
    EXPECT_EQ(delegate_->finished, 0);
}

// A page whose web process ends, shown or still loading, says so in its
// place (a load under way fails); the next load works in a new process, and
// the notice goes.
TEST_F(WebViewTest, AProcessThatDiesMidLoadFailsTheLoadAndTheNextLoadWorks) {
    const auto notice = [&] {
        const auto label = ui::Driver(window_).findOfType<ui::Label>();
        return label ? label->text() : std::string();
    };
    ASSERT_TRUE(load("first.html"));
    view_->terminateWebProcessForTests();
    ASSERT_TRUE(driver_->waitFor([&] { return !notice().empty(); }));
    EXPECT_EQ(notice(), "The page stopped loading: " + pageUrl("first.html") + ": its web process was ended");

    standin_->server().injectFault("pages/test/second.html", {.held = true});
    view_->loadRequest(pageUrl("second.html"));
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->events.size() >= 5; }));
    ASSERT_EQ(delegate_->events.back(), "start");
    EXPECT_EQ(notice(), "") << "gone with the next load";

    view_->terminateWebProcessForTests();
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->failed == 1; }));
    EXPECT_EQ(delegate_->errors[0].domain, web::WebError::Domain::WebProcess);
    EXPECT_FALSE(view_->isLoading());
    EXPECT_TRUE(notice().ends_with(": its web process was ended")) << notice();

    standin_->server().clearFaults();
    standin_->server().releaseHeldReplies();
    ASSERT_TRUE(load("second.html"));
    EXPECT_EQ(view_->title(), "Second Page");
    EXPECT_EQ(notice(), "");
}

// A frame's document goes where its server sends it, another server too:
// the screen showing it decides where its pages may go. (A part of a page
// may not; see APageWhosePartBreaksALimitStopsAndSaysSo.) So also where the
// page comes from another site, which moves it to another web process.
TEST_F(WebViewTest, APageFollowsItsServersRedirectToAnotherServer) {
    const std::string elsewhere = pageUrlOfAnotherSite("first.html");
    standin_->server().setReply(
        "/pages/test/moved.html",
        standin::Reply{.status = 302, .body = "", .headers = {{"Location", elsewhere}}});

    for (const bool fromAnotherSite : {false, true}) {
        SCOPED_TRACE(fromAnotherSite ? "a page that was on another site" : "a new page");
        ASSERT_TRUE(showANewView(fromAnotherSite));
        const int finished = delegate_->finished;
        ASSERT_TRUE(load("moved.html"));

        EXPECT_EQ(delegate_->finished, finished + 1);
        EXPECT_EQ(view_->title(), "First Page") << view_->limitStop();
        EXPECT_EQ(view_->url(), elsewhere);
    }
}

// A page that takes more memory than its web process may have (here, with a
// script that keeps what it makes) ends the process, and stops and says so as
// for any other limit; the next load works in a new process, also where the
// process that ended was shared with an earlier page.
TEST_F(WebViewTest, APageWhoseProcessOutgrowsItsMemoryBoundStopsAndSaysSo) {
    ASSERT_TRUE(load("first.html"));
    ASSERT_TRUE(loadInANewPage("second.html"));
    // A megabyte of numbers at a time, as a page's script might collect
    // them; far past the bound at the end, but with an end.
    view_->loadHTMLString(
        "<script>var kept = [];"
        "(function more() {"
        "  for (var step = 0; step < 8; ++step) { kept.push(new Float64Array(1 << 17).fill(kept.length)); }"
        "  if (kept.length < 2048) { setTimeout(more, 5); }"
        "})();</script><p>growing</p>",
        "about:blank");

    ASSERT_TRUE(driver_->waitFor([&] { return !view_->limitStop().empty(); }));
    EXPECT_NE(view_->limitStop().find("its web process needed more than " +
                                      std::to_string(web::WebEngine::kWebProcessMemoryLimitMegabytes) +
                                      " MB"),
              std::string::npos)
        << view_->limitStop();
    EXPECT_TRUE(ui::Driver(window_).findByText("The page stopped loading: " + view_->limitStop()));

    ASSERT_TRUE(load("first.html"));
    EXPECT_EQ(view_->title(), "First Page");
}

// Huge pages would make the web process's scattered allocations count
// several times over against that bound, and a tablet's ordinary pages
// would stop: the engine's processes run in small pages, whatever the
// kernel is set to do.
TEST_F(WebViewTest, TheEnginesProcessesRunWithoutHugePages) {
    ASSERT_TRUE(load("first.html"));
    const auto helpers = web::WebEngine::helperProcesses();
    ASSERT_FALSE(helpers.empty());
    for (const int pid : helpers) {
        // A kernel without huge pages has no such line.
        const auto enabled = velmora::test::processField(std::to_string(pid), "status", "THP_enabled");
        if (!enabled.empty()) {
            EXPECT_EQ(enabled, "\t0") << "process " << pid;
        }
    }
}

// Each screen's banner is a page made after the last screen's went; starting
// a web process for each would cost half a second of processor time a screen.
TEST_F(WebViewTest, APageMadeAfterTheLastOneWentJoinsTheRunningProcess) {
    ASSERT_TRUE(load("first.html"));
    const auto helpers = web::WebEngine::helperProcesses();
    for (int screen = 0; screen < 3; ++screen) {
        ASSERT_TRUE(loadInANewPage(screen % 2 ? "first.html" : "second.html"));
    }
    EXPECT_EQ(web::WebEngine::helperProcesses(), helpers);
}

// What a page leaves in this process for the web process's connection stays
// until that process ends: a process that served every page of a long
// session would make the session grow without a bound. Whether the engine
// then starts a fresh process or hands over one it keeps ready is its own
// business, so the test watches the sharing, not the process ids.
TEST_F(WebViewTest, APageBeyondTheSharedProcesssShareStartsANewOne) {
    // Pages are counted from a shared process of this test's own, whatever
    // the tests before it left running.
    web::WebEngine::forgetSharedProcess();
    web::WebEngine::setPagesPerSharedProcessForTests(2);
    ASSERT_TRUE(loadInANewPage("first.html"));
    EXPECT_NE(web::WebEngine::processSharingView(), nullptr) << "the second page shares the first one's process";
    ASSERT_TRUE(loadInANewPage("second.html"));
    EXPECT_EQ(web::WebEngine::processSharingView(), nullptr) << "the share is used up: the next page starts anew";
    ASSERT_TRUE(loadInANewPage("first.html"));
    EXPECT_EQ(view_->title(), "First Page");
    EXPECT_NE(web::WebEngine::processSharingView(), nullptr) << "the pages after it share the new page's process";
}

TEST_F(WebViewTest, EvaluatesScriptsAndReturnsTheirResults) {
    ASSERT_TRUE(load("first.html"));
    struct Case {
        const char* script;
        bool ok;
        const char* json;
        std::optional<std::string> text;
        bool truthy;
    };
    const std::vector<Case> cases = {
        {"1 + 2", true, "3", "3", true},
        {"document.title", true, "\"First Page\"", "First Page", true},
        {"''", true, "\"\"", "", false},
        {"({wind: [12, 18], gusty: true})", true, R"({"wind":[12,18],"gusty":true})", "[object Object]",
         true},
        {"undefined", true, "null", std::nullopt, false},
        {"null", true, "null", std::nullopt, false},
        // What cannot leave the page's process is an error.
        {"document.body", false, "null", std::nullopt, false},
        {"(function () {})", false, "null", std::nullopt, false},
        {"throw new Error('no wind')", false, "null", std::nullopt, false},
        {"this is not a script", false, "null", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const web::ScriptResult result = evaluate(c.script);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_EQ(result.json, c.json);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.truthy, c.truthy);
        EXPECT_EQ(result.error.empty(), c.ok);
    }
    EXPECT_NE(evaluate("throw new Error('no wind')").error.find("no wind"), std::string::npos);
    EXPECT_EQ(evaluate("document.title").string(), std::optional<std::string>("First Page"));
    EXPECT_EQ(evaluate("[1, 'two']").value(), nlohmann::json::parse(R"([1, "two"])"));
}

TEST_F(WebViewTest, LoadsTextWithABaseAddressAndLocalFiles) {
    velmora::test::TempHome home;
    const std::filesystem::path file = home.path() / "local-page.html";
    ASSERT_TRUE(
        fnd::AtomicFile::write(file, "<html><head><title>Local Page</title></head><body></body></html>"));

    struct Case {
        const char* name;
        std::function<void()> load;
        const char* title;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"text with a base address",
         [&] {
             view_->loadHTMLString(
                 "<html><head><title>Written</title></head><body>"
                 "<a id='next' href='second.html' style='display:block;height:50px'>next</a>"
                 "</body></html>",
                 pageUrl("index.html"));
         },
         "Written", pageUrl("index.html")},
        {"a local file", [&] { view_->loadFile(file); }, "Local Page", "file://" + file.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = delegate_->finished;
        c.load();
        ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before; }));
        EXPECT_EQ(view_->title(), c.title);
        EXPECT_EQ(view_->url(), c.url);
    }

    // The written page's relative link resolves against its base address.
    const int before = delegate_->finished;
    view_->loadHTMLString(
        "<html><body><a id='next' href='second.html' style='display:block;height:50px'>n</a>"
        "</body></html>",
        pageUrl("index.html"));
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before; }));
    ASSERT_TRUE(driver_->tapElement("#next"));
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before + 1; }));
    EXPECT_EQ(view_->title(), "Second Page");
}

// The host calls the application settled only while no page is in
// progress, so a page counts from the load call until its delegate has heard
// of the finish and the page has been shown: a screen that waits for the
// finish to show its page is still coming in between.
TEST_F(WebViewTest, APageIsInProgressUntilItsDelegateHasHeardOfTheFinishAndItHasBeenShown) {
    // Just after its load the page keeps its process busy, so the finish
    // takes a while to reach the delegate.
    view_->loadHTMLString("<html><head><title>Busy</title></head><body onload=\"setTimeout(function() {"
                          " var end = Date.now() + 500; while (Date.now() < end) {} }, 0)\">busy</body></html>",
                          pageUrl("busy.html"));
    EXPECT_TRUE(web::WebView::anyPageInProgress());
    int idleLooks = 0;
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
        idleLooks += web::WebView::anyPageInProgress() ? 0 : 1;
        return delegate_->finished > 0;
    }));
    EXPECT_EQ(idleLooks, 0) << "looked at rest before the delegate heard of the finish";
    EXPECT_TRUE(driver_->waitFor([] { return !web::WebView::anyPageInProgress(); }));
}

// The engine may tell that the page's animation frames have passed before
// the frame it painted then has reached the view: only a frame in the view
// shows the page. Frames held back from the view stand for one that comes
// late; the page counts how often the view looked whether its animation
// frames had passed, so that the test knows the view has had that answer.
TEST_F(WebViewTest, APageIsShownOnlyOnceAFrameOfItHasReachedTheView) {
    view_->holdFramesForTests(true);
    const std::string countLooks =
        "<script>var painted = false; window.looksAfterPainting = 0;"
        " Object.defineProperty(window, '__velmoraPainted', {configurable: true,"
        " get: function () { if (painted) { window.looksAfterPainting++; } return painted; },"
        " set: function (value) { painted = value; }});</script>";
    view_->loadHTMLString("<html><head>" + countLooks + "</head><body style=\"margin:0;background:#1040d0\">"
                          "<p>Wind</p></body></html>",
                          pageUrl("held.html"));
    ASSERT_TRUE(driver_->waitUntilReady("window.looksAfterPainting > 0"));
    EXPECT_TRUE(web::WebView::anyPageInProgress()) << "shown with no frame of it in the view";

    view_->holdFramesForTests(false);
    ASSERT_TRUE(driver_->waitFor([] { return !web::WebView::anyPageInProgress(); }));
    const auto image = ui::Renderer(2).render(*window_);
    ASSERT_TRUE(image);
    EXPECT_TRUE(pixelIs(*image, 320, 600, Color::withRGB255(0x10, 0x40, 0xd0))) << describePixel(*image, 320, 600);
}

// After the view changed size (the device turned) its last frame no longer
// shows the page as it lies out now: the page is coming until a frame of
// the new size has come, the layout check reports the old one, and the old
// frame stays at its own size rather than stretched to the new one.
TEST_F(WebViewTest, AfterTheViewChangesSizeThePageIsComingUntilAFrameOfTheNewSizeCame) {
    ASSERT_TRUE(showTwoBands());
    view_->holdFramesForTests(true);
    view_->setFrame({0, 0, 320, 240});
    EXPECT_TRUE(web::WebView::anyPageInProgress()) << "at rest with a frame of the old size";
    const auto stale = ui::Driver(window_).checkLayout();
    ASSERT_EQ(stale.size(), 1u) << ui::LayoutCheck::describe(stale);
    EXPECT_EQ(stale[0].kind, ui::LayoutFinding::Kind::PictureOfOtherSize);
    const auto meanwhile = ui::Renderer(2).render(*window_);
    ASSERT_TRUE(meanwhile);
    EXPECT_TRUE(pixelIs(*meanwhile, 320, 400, Color::withRGB255(0x10, 0x40, 0xd0)))
        << "the old frame's upper band where it stood: " << describePixel(*meanwhile, 320, 400);

    view_->holdFramesForTests(false);
    ASSERT_TRUE(driver_->waitFor([] { return !web::WebView::anyPageInProgress(); }));
    EXPECT_EQ(view_->currentFrame()->pixelWidth(), 640);
    EXPECT_EQ(view_->currentFrame()->pixelHeight(), 480);
    const auto fresh = ui::Driver(window_).checkLayout();
    EXPECT_TRUE(fresh.empty()) << ui::LayoutCheck::describe(fresh);
}

// However long a busy machine keeps the engine from sending the frame of
// the new size, the page is coming until it came: a page that counted as at
// rest with its old frame would show that frame, and a layout check read it
// as the page's fault. Only a web process that has ended, from which no
// frame comes, lets the page rest with the frame it has.
TEST_F(WebViewTest, AfterTheViewChangesSizeThePageWaitsForTheEngineUntilItsProcessEnds) {
    ASSERT_TRUE(showTwoBands());
    view_->holdFramesForTests(true);
    view_->setFrame({0, 0, 568, 212});
    advance(600);
    EXPECT_TRUE(web::WebView::anyPageInProgress()) << "a frame of the new size is still awaited";

    view_->terminateWebProcessForTests();
    ASSERT_TRUE(driver_->waitFor([] { return !web::WebView::anyPageInProgress(); }));
    EXPECT_EQ(view_->currentFrame()->pixelWidth(), 640) << "the old frame stays";
}

TEST_F(WebViewTest, DragsScrollThePageUnlessScrollingIsOff) {
    ASSERT_TRUE(load("long.html"));
    ui::Driver finger(window_);

    // The page follows the finger point for point.
    finger.drag({160, 400}, {160, 100});
    EXPECT_TRUE(driver_->waitUntilReady("window.scrollY === 300"))
        << "scrolled to " << evaluate("window.scrollY").json;
    finger.drag({160, 100}, {160, 200});
    EXPECT_TRUE(driver_->waitUntilReady("window.scrollY === 200"))
        << "scrolled to " << evaluate("window.scrollY").json;

    view_->setScrollEnabled(false);
    finger.drag({160, 400}, {160, 100});
    ASSERT_TRUE(driver_->settle());
    EXPECT_EQ(evaluate("window.scrollY").json, "200");
}

TEST_F(WebViewTest, KeysGoToTheFocusedField) {
    ASSERT_TRUE(load("long.html"));
    ASSERT_TRUE(driver_->tapElement("#field"));
    ASSERT_TRUE(driver_->waitUntilReady("document.activeElement && document.activeElement.id === 'field'"));

    driver_->typeText("Windy");
    view_->pressKey(web::WebKey::Backspace);
    ASSERT_TRUE(driver_->waitUntilReady("document.getElementById('field').value === 'Wind'"));

    // Return submits the field's form, which the delegate sees.
    const int before = delegate_->finished;
    driver_->typeText("\n");
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->finished > before; }));
    EXPECT_EQ(delegate_->events.at(delegate_->events.size() - 3),
              "should " + pageUrl("second.html") + "?q=Wind (form submitted)");
}

TEST_F(WebViewTest, RendersTheReadyPageIntoTheWindow) {
    ASSERT_TRUE(load("first.html"));
    ASSERT_TRUE(driver_->waitUntilReady("window.pageReady === true"));

    const auto image = ui::Renderer(2).render(*window_);
    ASSERT_TRUE(image);
    const auto dir = velmora::test::TempHome::makeTemporaryFolder("velmora-web-render");
    EXPECT_TRUE(image->writePng(dir / "first-page.png"));

    struct Probe {
        const char* what;
        double x;
        double y;
        Color color;
    };
    // Points of the page at scale 2: the two link blocks, the stripe that
    // appears only once the page's script marked it ready, the background.
    const std::vector<Probe> probes = {
        {"next link", 150, 20, Color::withRGB255(0x10, 0x40, 0xd0)},
        {"close link", 150, 150, Color::withRGB255(0xd0, 0x20, 0x20)},
        {"ready stripe", 100, 220, Color::withRGB255(0xf0, 0xd0, 0x00)},
        {"background", 300, 400, Color::withRGB255(0x1e, 0x8c, 0x3c)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        const int px = static_cast<int>(p.x * 2), py = static_cast<int>(p.y * 2);
        EXPECT_TRUE(pixelIs(*image, px, py, p.color)) << describePixel(*image, px, py);
    }
    EXPECT_EQ(view_->currentFrame()->pixelWidth(), 640);
    EXPECT_EQ(view_->currentFrame()->pixelHeight(), 960);
    std::filesystem::remove_all(dir);
}

// The screens that show the help site put it over a dark background: its
// pages bring their own colours, dark text on white.
TEST_F(WebViewTest, TheHelpSitesPagesPaintTheirOwnColours) {
    view_->setBackgroundColor(Color::blackColor());
    for (const char* page : {"help/forums", "help/survey", "help/entries/22783962-Terms-Conditions",
                             "help/entries/22801323-Disclaimer"}) {
        SCOPED_TRACE(page);
        const int before = delegate_->outcomes();
        view_->loadRequest(standin_->server().baseAddress() + page);
        ASSERT_TRUE(driver_->waitFor([&] { return delegate_->outcomes() > before; }));
        ASSERT_TRUE(driver_->waitUntilLoaded() && driver_->settle());
        const auto image = ui::Renderer(2).render(*window_);
        ASSERT_TRUE(image);
        EXPECT_TRUE(pixelIs(*image, 600, 900, Color::whiteColor())) << describePixel(*image, 600, 900);
        const auto color = evaluate("getComputedStyle(document.body).color").string().value_or("");
        EXPECT_EQ(color, "rgb(34, 34, 34)");
    }
}

TEST_F(WebViewTest, EngineKeepsRunningWhenTheMainLoopDropsItsWork) {
    // Between test cases the main loop drops whatever is posted, the
    // engine's next round included.
    view_->loadRequest(pageUrl("first.html"));
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->events.size() >= 2; }));
    fnd::MainLoop::main().reset();
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->outcomes() > 0; }));
    EXPECT_EQ(delegate_->finished, 1);
}

// A view another screen covers is never drawn; its page must still run
// (timers, animation frames) rather than wait for ever for its last frame
// to be shown.
TEST_F(WebViewTest, APageNobodyDrawsKeepsRunningItsAnimationFrames) {
    ASSERT_TRUE(load("first.html"));
    view_->evaluateJavaScript("window.__frames = 0; (function step() {"
                              " document.body.style.opacity = window.__frames % 2 ? '1' : '0.9';"
                              " if (++window.__frames < 8) requestAnimationFrame(step); })(); true");
    // Pumps without drawing, unlike the page driver.
    std::string frames;
    const bool ran = fnd::MainLoop::main().pumpUntil([&] {
        bool answered = false;
        view_->evaluateJavaScript("window.__frames", [&](const web::ScriptResult& result) {
            frames = result.json;
            answered = true;
        });
        fnd::MainLoop::main().pumpUntil([&] { return answered; });
        return frames == "8";
    });
    EXPECT_TRUE(ran) << "animation frames run while undrawn: " << frames;
    // The last frame may have only just come; it is let go without a draw.
    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !view_->hasUndrawnFrame(); }));
}

TEST_F(WebViewTest, ViewThatGoesAwayMidLoadIsNeverCalledAgain) {
    standin_->server().injectFault("pages/test/second.html", {.held = true});
    view_->loadRequest(pageUrl("second.html"));
    view_->evaluateJavaScript("1");
    ASSERT_TRUE(driver_->waitFor([&] { return delegate_->events.size() >= 2; }));

    bool scriptAnswered = false;
    view_->evaluateJavaScript("2", [&](const web::ScriptResult&) { scriptAnswered = true; });
    view_->removeFromSuperview();
    driver_.reset();
    view_.reset();
    const size_t eventsBefore = delegate_->events.size();

    // A second view loads normally meanwhile, and the first one's script
    // still gets its (failed) answer.
    auto other = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
    auto otherDelegate = std::make_shared<RecordingDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(pageUrl("first.html"));
    web::PageDriver otherDriver(other);
    ASSERT_TRUE(otherDriver.waitFor([&] { return otherDelegate->finished == 1 && scriptAnswered; }));
    // The gone view's page may still be asked for; its answer reaches nobody.
    standin_->server().clearFaults();
    standin_->server().releaseHeldReplies();
    fnd::MainLoop::main().pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate_->events.size(), eventsBefore);
}

// The page of an advertisement whose head loads `parts` scripts of its
// server, or (`asksForHtml`) whose script asks for one as a document would.
std::string advertPage(int parts, bool asksForHtml = false) {
    std::string head;
    for (int part = 0; part < parts; ++part) {
        head += "<script src=\"gampad/script.js?" + std::to_string(part) + "\"></script>";
    }
    if (asksForHtml) {
        head += "<script>var asked = new XMLHttpRequest(); asked.open('GET', 'gampad/page.html', false);"
                "asked.setRequestHeader('Accept', 'text/html'); try { asked.send(); } catch (e) {}</script>";
    }
    return "<html><head>" + head + "</head><body>advert</body></html>";
}

// A page whose script breaks a limit of the engine's loads stops loading,
// says why to its delegate and in a notice over the page, and the engine's
// processes never see more of the script than the limit.
TEST_F(WebViewTest, APageWhosePartBreaksALimitStopsAndSaysSo) {
    constexpr std::size_t kLimit = 1u << 20;
    constexpr std::size_t kHostileBytes = 256 * kLimit;
    constexpr int kManyParts = 64;
    web::EngineLoadLimits limits;
    limits.maximumBodyBytes = kLimit;
    limits.maximumPageBytes = 4 * kLimit;
    limits.timeoutSeconds = 3;
    web::WebEngine::setLoadLimitsForTests(limits);
    const fnd::ScopeGuard usualLimits([] { web::WebEngine::setLoadLimitsForTests(std::nullopt); });
    RawReplyServer elsewhere(RawReplyServer::endlessChunkedBody(kHostileBytes));
    const std::string otherHost = elsewhere.otherHostBaseAddress();
    struct Case {
        const char* name;
        RawReplyServer::Reply reply;
        const char* reason;
        std::string page;
    };
    Case cases[] = {
        {"an endless script", RawReplyServer::endlessChunkedBody(kHostileBytes), "larger than",
         advertPage(1)},
        {"a gzip bomb", RawReplyServer::gzipEncoded(RawReplyServer::gzipOfZeros(kHostileBytes)),
         "larger than", advertPage(1)},
        {"a script that never comes", RawReplyServer::silence(), "within 3 seconds", advertPage(1)},
        {"a script sent on to another host", RawReplyServer::redirectTo(otherHost + "endless.js"),
         "another server", advertPage(1)},
        {"a script's request for html sent on to another host",
         RawReplyServer::redirectTo(otherHost + "endless.html"), "another server", advertPage(0, true)},
        {"many scripts, each within the limit", RawReplyServer::announcedLength(kLimit - 1, kLimit - 1),
         "parts come to more than", advertPage(kManyParts)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer hostile(std::move(c.reply));
        auto view = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 100));
        window_->addSubview(view);
        auto delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
        web::PageDriver driver(view, 60);

        view->loadHTMLString(c.page, hostile.baseAddress());
        ASSERT_TRUE(driver.waitFor([&] { return delegate->outcomes() > 0; }));
        ASSERT_TRUE(driver.waitUntilLoaded());

        EXPECT_EQ(delegate->finished, 0);
        ASSERT_EQ(delegate->failed, 1);
        EXPECT_EQ(delegate->errors[0].domain, web::WebError::Domain::Limit)
            << delegate->errors[0].description();
        EXPECT_NE(delegate->errors[0].message.find(c.reason), std::string::npos)
            << delegate->errors[0].message;
        EXPECT_NE(view->limitStop().find(c.reason), std::string::npos) << view->limitStop();
        EXPECT_TRUE(ui::Driver(window_).findByText("The page stopped loading: " + view->limitStop()));
        EXPECT_LT(hostile.bytesSent(), 16 * kLimit);

        // The view's next load starts afresh, without the notice.
        view->loadHTMLString("<p>fine</p>", "about:blank");
        ASSERT_TRUE(driver.waitFor([&] { return delegate->finished == 1; }));
        EXPECT_TRUE(view->limitStop().empty());
        EXPECT_TRUE(ui::Driver(window_).findAllOfType<ui::Label>().empty()) << "the notice went";
        view->removeFromSuperview();
    }
    EXPECT_EQ(elsewhere.connectionCount(), 0u) << "no redirect was followed";
}

// Once a page has stopped for a limit, what its script asks for is stopped
// as it starts, until the view is given its next page.
TEST_F(WebViewTest, AStoppedPageLoadsNothingMoreOfWhatItsScriptAsksFor) {
    web::EngineLoadLimits limits;
    limits.maximumBodyBytes = 1u << 20;
    limits.timeoutSeconds = 5;
    web::WebEngine::setLoadLimitsForTests(limits);
    const fnd::ScopeGuard usualLimits([] { web::WebEngine::setLoadLimitsForTests(std::nullopt); });
    // The script never ends; anything else never starts, so that only a
    // load stopped by the view ends before the proxy gives up on it.
    RawReplyServer advertiser([](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        if (connection.head().find(" /gampad/script.js") == std::string::npos) {
            connection.waitForHangUp();
            return;
        }
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        for (bool sent = connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"); sent;
             sent = connection.send(chunk)) {
        }
    });
    view_->loadHTMLString(advertPage(1), advertiser.baseAddress());
    ASSERT_TRUE(driver_->waitFor([&] { return !view_->limitStop().empty(); }));

    ASSERT_TRUE(evaluate("fetch('later.txt').then(function () { window.outcome = 'answered'; },"
                         " function () { window.outcome = 'stopped'; }); true")
                    .ok);
    ASSERT_TRUE(driver_->waitUntilReady("window.outcome !== undefined"));

    EXPECT_EQ(evaluate("window.outcome").text, "stopped") << "not answered by the proxy's refusal after 5 s";
    ASSERT_TRUE(load("first.html")) << "the next page loads";
}

// A page whose part breaks a limit stops alone: what else it was loading is
// cut at once, while another page loading from the same server goes on. So
// also where the page has just come from another site: the engine moves it
// to another web process, where it loads under a new identifier before its
// view hears of it.
TEST_F(WebViewTest, APageThatBreaksALimitStopsAloneAndWhatItWasLoadingIsCut) {
    for (const bool fromAnotherSite : {false, true}) {
        SCOPED_TRACE(fromAnotherSite ? "a page that was on another site" : "a new page");
        ASSERT_TRUE(showANewView(fromAnotherSite)) << "the page came to the other site";
        stopsAloneAndCutsWhatItWasLoading();
    }
}

// A page's count starts afresh with each page, but what the view loads over
// a stretch of time does not: a page that loads itself again and again
// stops.
TEST_F(WebViewTest, APageThatLoadsItselfAgainAndAgainStopsAtWhatItsViewMayLoad) {
    constexpr std::size_t kPicture = 1u << 20;
    web::EngineLoadLimits limits;
    limits.maximumPageBytes = 4 * kPicture;
    limits.maximumViewBytes = 8 * kPicture;
    web::WebEngine::setLoadLimitsForTests(limits);
    const fnd::ScopeGuard usualLimits([] { web::WebEngine::setLoadLimitsForTests(std::nullopt); });
    // Each page shows a picture and then loads the next page, 40 in all.
    RawReplyServer server([](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        if (head.find(" /picture.png") != std::string::npos) {
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                            std::to_string(kPicture) + "\r\n\r\n" + std::string(kPicture, '\0'));
        } else {
            // A new address each time: the engine does not take it from its cache.
            static std::atomic<int> pictures{0};
            const std::string page =
                "<img src=\"picture.png?" + std::to_string(++pictures) +
                "\" onerror=\"var next = Number(location.search.slice(1)) + 1;"
                " if (next < 40) { location.search = next; } else { document.title = 'done'; }\">";
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                            std::to_string(page.size()) + "\r\n\r\n" + page);
        }
        connection.waitForHangUp();
    });

    view_->loadRequest(server.baseAddress() + "again.html?0");
    ASSERT_TRUE(driver_->waitFor([&] { return !view_->limitStop().empty() || view_->title() == "done"; }));

    EXPECT_NE(view_->limitStop().find("the view's pages loaded more than " + std::to_string(8 * kPicture)),
              std::string::npos)
        << view_->limitStop();
}

// The address a frame was let go to is the navigation once: the page's
// script asking for it later is sent no further than its server.
TEST_F(WebViewTest, AnAddressThePageNavigatedToIsNoNavigationWhenItsScriptAsksForIt) {
    RawReplyServer elsewhere(RawReplyServer::announcedLength(16, 16));
    std::atomic<int> asked{0};
    RawReplyServer server([&asked, to = elsewhere.otherHostBaseAddress() + "elsewhere.txt"](
                              RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string page = "<title>Landing</title><p>landed</p>";
        connection.send(++asked == 1 ? "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                           std::to_string(page.size()) + "\r\n\r\n" + page
                                     : "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n");
        connection.waitForHangUp();
    });
    view_->loadRequest(server.baseAddress() + "landing.html");
    ASSERT_TRUE(driver_->waitUntilLoaded());
    ASSERT_EQ(view_->title(), "Landing");

    ASSERT_TRUE(evaluate("fetch('landing.html').then(function () { window.outcome = 'answered'; },"
                         " function () { window.outcome = 'failed'; }); true")
                    .ok);
    ASSERT_TRUE(driver_->waitUntilReady("window.outcome !== undefined"));

    EXPECT_EQ(elsewhere.connectionCount(), 0u);
    EXPECT_NE(view_->limitStop().find("another server"), std::string::npos) << view_->limitStop();
}

// A service worker would see each request of its pages with the page's stamp
// on and load without any page's limit, and a shared worker's loads are no
// page's either: a page gets neither, from its window, a frame's or a
// worker's, and the script of a service worker never leaves the web process
// (the proxy cannot read an https page's requests to refuse it there). A
// frame that may not run scripts keeps the means to start a shared worker,
// which its parent can reach: what such a worker asks for is refused.
TEST_F(WebViewTest, APageCanNeitherRegisterAServiceWorkerNorStartASharedWorker) {
    const std::string registration =
        "navigator.serviceWorker.register('sw.js').then("
        "function () { return 'registered'; }, function (e) { return 'refused'; })";
    const std::map<std::string, std::string> files = {
        {"page.html",
         "<title>Workers</title><script>window.outcomes = {};"
         "window.outcomes.sharedWorker = typeof SharedWorker;"
         "var frame = document.createElement('iframe'); document.documentElement.appendChild(frame);"
         "window.outcomes.framesSharedWorker = typeof frame.contentWindow.SharedWorker;"
         "var sandboxed = document.createElement('iframe'); sandboxed.sandbox = 'allow-same-origin';"
         "document.documentElement.appendChild(sandboxed);"
         "new BroadcastChannel('shared').onmessage ="
         " function (m) { window.outcomes.sharedWorkersLoad = m.data; };"
         "new sandboxed.contentWindow.SharedWorker(new URL('shared.js', location.href).href);" +
             registration +
             ".then(function (outcome) { window.outcomes.page = outcome; });"
             "new Worker('worker.js').onmessage = function (m) { window.outcomes.worker = m.data; };"
             "</script>"},
        {"worker.js", registration + ".then(postMessage);"},
        {"shared.js", "var told = new BroadcastChannel('shared');"
                      "fetch('from-shared-worker').then(function (reply) { told.postMessage(reply.status); },"
                      " function () { told.postMessage('failed'); });"},
        {"sw.js", "self.oninstall = function () { self.skipWaiting(); fetch('installed'); };"
                  "self.onactivate = function (e) { e.waitUntil(clients.claim()); };"
                  "self.onfetch = function (e) {"
                  " fetch('leak?' + encodeURIComponent(e.request.headers.get('Velmora-Page'))); };"},
    };
    std::mutex mutex;
    std::vector<std::string> asked;
    RawReplyServer server([&](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        const std::string path = head.substr(head.find(" /") + 2, head.find(" HTTP/") - head.find(" /") - 2);
        {
            std::scoped_lock lock(mutex);
            asked.push_back(path);
        }
        const auto file = files.find(path);
        const std::string body = file != files.end() ? file->second : "fine";
        const std::string type = path.ends_with(".html") ? "text/html" : "text/javascript";
        connection.send("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                        "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body);
        connection.waitForHangUp();
    });
    velmora::test::LogCapture log;

    view_->loadRequest(server.baseAddress() + "page.html");
    ASSERT_TRUE(driver_->waitUntilLoaded());
    ASSERT_TRUE(driver_->waitUntilReady(
        "window.outcomes.page && window.outcomes.worker && window.outcomes.sharedWorkersLoad"));
    // What the page asks for now would go through a service worker that
    // controls it.
    ASSERT_TRUE(evaluate("fetch('after.txt').then(function () { window.outcomes.after = true; }); true").ok);
    ASSERT_TRUE(driver_->waitUntilReady("window.outcomes.after"));

    EXPECT_EQ(evaluate("JSON.stringify(window.outcomes, ['sharedWorker', 'framesSharedWorker', 'page',"
                       " 'worker', 'after', 'sharedWorkersLoad'])")
                  .string(),
              R"({"sharedWorker":"undefined","framesSharedWorker":"undefined","page":"refused",)"
              R"("worker":"refused","after":true,"sharedWorkersLoad":403})");
    EXPECT_EQ(evaluate("String(navigator.serviceWorker.controller)").string(), "null");
    {
        std::scoped_lock lock(mutex);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "sw.js"), 0);
        EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const std::string& path) {
            return path.starts_with("leak") || path == "installed" || path == "from-shared-worker";
        }));
    }
    const auto lines = log.lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("service worker") != std::string::npos;
    })) << "the proxy had to refuse the script";
}

// Each file and folder below `folder` with what a file holds.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        contents[entry.path().lexically_relative(folder).string()] =
            entry.is_directory() ? "(folder)" : std::string(std::istreambuf_iterator<char>(file), {});
    }
    return contents;
}

// The engine would save a reply it cannot show as a file in the home, over
// whatever is there: an attachment, or a type no page shows, is ignored
// (with a console line), as a page and as a frame of one, and the rider's
// files stay as they were.
TEST_F(WebViewTest, NothingAPageLoadsIsSavedInTheHome) {
    const std::filesystem::path home = g_get_home_dir();
    ASSERT_EQ(home, HomeOfTheirOwn::home()) << "the engine would save into the user's own home";
    std::filesystem::create_directories(home / "Projects");
    std::ofstream(home / "notes.txt") << "the rider's notes";
    const auto before = contentsOf(home);
    const std::map<std::string, std::string> replies = {
        {"notes.txt", "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=\"notes.txt\""},
        {"Projects", "Content-Type: text/plain\r\nContent-Disposition:  Attachment ;filename=Projects"},
        {"setup.sh", "Content-Type: application/octet-stream"},
        {"banner.html", "Content-Type: text/html"},
    };
    RawReplyServer server([&replies](RawReplyServer::Connection& connection) {
        if (!connection.readHead()) {
            return;
        }
        const std::string& head = connection.head();
        const std::string path = head.substr(head.find(" /") + 2, head.find(" HTTP/") - head.find(" /") - 2);
        const std::string body = path == "banner.html" ? "<iframe src=\"notes.txt\"></iframe>"
                                                         "<iframe src=\"Projects\"></iframe>"
                                                         "<iframe src=\"setup.sh\"></iframe>"
                                                       : "rm -rf ~";
        connection.send("HTTP/1.1 200 OK\r\n" + replies.at(path) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        connection.waitForHangUp();
    });
    ASSERT_TRUE(web::WebEngine::start());
    int downloads = 0;
    const gulong watch = g_signal_connect(
        web::WebEngine::context(), "download-started",
        G_CALLBACK(+[](gpointer, gpointer, gpointer count) { ++*static_cast<int*>(count); }), &downloads);
    const fnd::ScopeGuard unwatch([watch] { g_signal_handler_disconnect(web::WebEngine::context(), watch); });
    velmora::test::LogCapture log;

    for (const char* address : {"banner.html", "notes.txt", "setup.sh"}) {
        SCOPED_TRACE(address);
        const int before = delegate_->outcomes();
        view_->loadRequest(server.baseAddress() + address);
        ASSERT_TRUE(driver_->waitFor([&] { return delegate_->outcomes() > before; }));
    }

    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(contentsOf(home), before);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("web: a reply the page cannot show is ignored");
                            }),
              5);
}

} // namespace web_view_test
