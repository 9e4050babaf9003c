/*
 * Runs the host inside the test process with small applications and checks its exit code, its
 * diagnostics, the events the application received and the screenshots. Typically a test writes a
 * script into a temporary home and calls runHost, which builds a Host around a new
 * GreeterDelegate, configures it and runs it to its end. The fixture keeps the delegate, so it can
 * be examined after the run. Other tests prepare something the host must refuse and check that no
 * delegate was made. Diagnostics and the delegate count add up over several runs in one test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <sstream>
#include <vector>

#include "app/Host.h"
#include "app/InstanceChannel.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebError.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"
#include "tools/standin-server/FaultControl.h"
#include "tools/standin-server/Server.h"

namespace host_test {

using host::Host;
using host::HostOptions;

// A screen to drive: a greeting that a button fills from a text field, a
// banner that shows 1.5 seconds after launch and a line five seconds after,
// and a line that shows the last address opened.
class GreeterScreen : public ui::ViewController {
public:
    using ViewController::ViewController;

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        greeting = fnd::make<ui::Label>(gfx::Rect(20, 40, 280, 30));
        greeting->setText("Hello");
        name = fnd::make<ui::TextField>(gfx::Rect(20, 80, 280, 30));
        name->setAccessibilityLabel("Name");
        auto greet = ui::Button::buttonWithType(ui::ButtonType::System);
        greet->setFrame({20, 120, 280, 44});
        greet->setTitle("Greet");
        // The button reads the field at the moment of the tap, so the name has to be typed first.
        // The handler holds a bare this and relies on the screen outliving the taps on its button.
        greet->addTarget([this](ui::Control&) { greeting->setText("Hello, " + name->text()); },
                         ui::ControlEvent::TouchUpInside);
        banner = fnd::make<ui::Label>(gfx::Rect(0, 518, 320, 30));
        banner->setText("Banner");
        banner->setHidden(true);
        later = fnd::make<ui::Label>(gfx::Rect(20, 180, 280, 30));
        later->setText("Five seconds later");
        later->setHidden(true);
        opened = fnd::make<ui::Label>(gfx::Rect(20, 220, 280, 30));
        // The loop variable hides the view() method, hence this->view() in the body.
        for (const auto& view :
             std::vector<std::shared_ptr<ui::View>>{greeting, name, greet, banner, later, opened}) {
            this->view()->addSubview(view);
        }
    }

    std::shared_ptr<ui::Label> greeting;
    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<ui::Label> banner;
    std::shared_ptr<ui::Label> later;
    std::shared_ptr<ui::Label> opened;
};

// Builds the greeter screen at launch and writes each callback it handles to events in the order
// received, so a test can compare the whole life of a run. It holds the screen and the window
// itself, which keeps them available for checks after the run has returned.
class GreeterDelegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override {
        events.push_back("launched");
        screen = fnd::make<GreeterScreen>();
        window = fnd::make<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The timers live in the process-wide main loop and can outlast the screen. A weak pointer
        // lets a late one do nothing and keeps a pending one from holding the screen alive.
        std::weak_ptr<GreeterScreen> weak = screen;
        fnd::MainLoop::main().postAfter(1.5, [weak] {
            if (auto alive = weak.lock()) {
                alive->banner->setHidden(false);
            }
        });
        fnd::MainLoop::main().postAfter(5, [weak] {
            if (auto alive = weak.lock()) {
                alive->later->setHidden(false);
            }
        });
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { events.push_back("active"); }
    void applicationWillResignActive(ui::Application&) override { events.push_back("resign"); }
    void applicationWillTerminate(ui::Application&) override { events.push_back("terminate"); }
    bool applicationOpenURL(ui::Application&, const std::string& url, const std::string& source) override {
        events.push_back("open " + url + " from " + source);
        // The launch callback sets screen, so an address must not arrive before it has run.
        screen->opened->setText("Opened " + url);
        return true;
    }
    void applicationDidReceiveRemoteNotification(ui::Application& application,
                                                 const fnd::Value& payload) override {
        events.push_back("push " + fnd::toJson(payload));
        application.setApplicationIconBadgeNumber(fnd::integerValue(payload["aps"]["badge"]));
    }

    std::vector<std::string> events;
    std::shared_ptr<GreeterScreen> screen;
    std::shared_ptr<ui::Window> window;
};

class HostTest : public velmora::test::UiTest {
protected:
    // Runs the host as `velmora` would, with a GreeterDelegate.
    int runHost(HostOptions options) {
        // The factory runs when the host asks for its delegate, not here. A run refused before
        // that leaves delegatesMade unchanged, which the refusal tests rely on. A second run in
        // the same test replaces delegate, so events then hold just the newer run.
        Host host(std::move(options), [this] {
            ++delegatesMade;
            delegate = std::make_shared<GreeterDelegate>();
            return delegate;
        });
        host.setDiagnostics(&diagnostics);
        host.configure();
        return host.run();
    }
    // Each call overwrites the same test.script, so a test with several runs writes the next
    // script after the previous run has ended. The file's name shows up in messages about wrong
    // scripts.
    std::filesystem::path writeScript(const std::string& text) {
        const auto file = home.path() / "test.script";
        EXPECT_TRUE(fnd::AtomicFile::write(file, text));
        return file;
    }

    velmora::test::TempHome home;
    std::shared_ptr<GreeterDelegate> delegate;
    int delegatesMade = 0;
    std::ostringstream diagnostics;
};

TEST_F(HostTest, AScriptDrivesTheApplicationLikeAUser) {
    HostOptions options;
    // Name is the text field's accessibility label, which is why that tap says label while the
    // button is found by its title. The field has to be tapped before type, so that the text has
    // somewhere to go. A number at the end of wait is its limit in seconds.
    options.scriptFile = writeScript(R"(# a user's visit
wait Hello
tap label Name
type "Ada"
tap Greet
wait "Hello, Ada" 2
open-url velmora:spot/12
push {"aps": {"badge": 3}}
advance 5
wait "Five seconds later" 1
resign
activate
screenshot shots/greeting.png
)");
    options.outputDirectory = home.path() / "out";
    EXPECT_EQ(runHost(options), Host::kExitSuccess) << diagnostics.str();

    ASSERT_TRUE(delegate);
    // The address carries velmora-script as its source because a script step opened it. The resign
    // and the second active come from the script's own steps; terminate has no step and comes from
    // the end of the run.
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"launched", "active", "open velmora:spot/12 from velmora-script",
                                        R"(push {"aps":{"badge":3}})", "resign", "active", "terminate"}));
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    const auto shot = gfx::Image::fromFile(home.path() / "out" / "shots" / "greeting.png");
    ASSERT_TRUE(shot) << "the screenshot decodes as an image";
    // The default phone is 320 by 568 points at scale 2, which makes 640 by 1136 pixels.
    EXPECT_EQ(shot->pixelWidth(), 640);
    EXPECT_EQ(shot->pixelHeight(), 1136);
    // Pixel (600, 1100) is point (300, 550), just below the banner, which spans 518 to 548, so the
    // view's white shows there whether or not the banner is visible.
    EXPECT_TRUE(velmora::test::pixelIs(*shot, 600, 1100, gfx::Color::whiteColor()))
        << velmora::test::describePixel(*shot, 600, 1100);
}

// A screen with a web page, which starts the engine's helper processes.
class WebPageDelegate : public ui::ApplicationDelegate, public web::WebViewDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override {
        auto screen = fnd::make<ui::ViewController>();
        status = fnd::make<ui::Label>(gfx::Rect(20, 40, 280, 30));
        status->setText("Loading");
        page = fnd::make<web::WebView>(gfx::Rect(0, 100, 320, 300));
        screen->view()->addSubview(status);
        screen->view()->addSubview(page);
        window = fnd::make<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The delegate is set before the load starts, so that the finish or the failure is not
        // missed. self must be filled in by then; with an empty one the label would stay at
        // Loading.
        page->setDelegate(self);
        page->loadHTMLString("<p>Web page</p>", "about:blank");
        return true;
    }
    // Taken while the application is still up. Once the run has returned the list is expected to
    // be empty, and the test needs these ids to look for the processes.
    void applicationWillTerminate(ui::Application&) override {
        helpersBeforeExit = web::WebEngine::helperProcesses();
    }
    void webViewDidFinishLoad(web::WebView&) override { status->setText("Loaded"); }
    void webViewDidFailLoadWithError(web::WebView&, const web::WebError&) override {
        status->setText("Failed");
    }

    // Weak, since a shared pointer to itself would keep the object alive for good. Whoever makes
    // the delegate has to set it before launch.
    std::weak_ptr<WebPageDelegate> self;
    std::shared_ptr<ui::Label> status;
    std::shared_ptr<web::WebView> page;
    std::shared_ptr<ui::Window> window;
    std::vector<int> helpersBeforeExit;
};

TEST_F(HostTest, TheEnginesProcessesEndWithTheApplication) {
    HostOptions options;
    // The label says Loaded only after webViewDidFinishLoad. A failed load shows Failed instead,
    // so this wait would run out and fail the run.
    options.scriptFile = writeScript("wait Loaded 60\n");
    std::shared_ptr<WebPageDelegate> webDelegate;
    Host host(std::move(options), [&webDelegate] {
        webDelegate = std::make_shared<WebPageDelegate>();
        webDelegate->self = webDelegate;
        return webDelegate;
    });
    host.setDiagnostics(&diagnostics);
    host.configure();
    ASSERT_EQ(host.run(), Host::kExitSuccess) << diagnostics.str();

    ASSERT_TRUE(webDelegate);
    EXPECT_FALSE(webDelegate->helpersBeforeExit.empty()) << "the page ran in the engine's own process";
    EXPECT_TRUE(web::WebEngine::helperProcesses().empty());
    for (int helper : webDelegate->helpersBeforeExit) {
        // Signal 0 sends nothing and just asks whether the process exists. A child that has ended
        // but was not waited for still exists to kill, so the helpers must also have been reaped.
        EXPECT_NE(::kill(helper, 0), 0) << "process " << helper << " outlived the application";
    }
}

TEST_F(HostTest, AScriptSwitchesTheStandinsFaultsOnAndOff) {
    standin::Server server;
    server.addService(std::make_shared<standin::FaultControl>());
    server.setReply("/krengine/rest/spot/x", standin::Reply{.body = "ok"});
    ASSERT_TRUE(server.start());
    const auto statusOfSpotRoute = [&] {
        auto request = net::HttpRequest::make(server.baseAddress() + "krengine/rest/spot/x");
        request->startSynchronous();
        return request->responseStatusCode();
    };
    // The server address is process-wide, so it is kept here and put back at the end for the tests
    // that follow.
    const auto previousServer = fnd::AppConfig::serverBaseAddress();
    HostOptions options;
    options.server = server.baseAddress();

    options.scriptFile = writeScript(R"(fault {"path": "/krengine/rest/spot/*", "status": 503})"
                                     "\n");
    EXPECT_EQ(runHost(options), Host::kExitSuccess) << diagnostics.str();
    EXPECT_EQ(statusOfSpotRoute(), 503);

    options.scriptFile = writeScript("fault clear\n");
    EXPECT_EQ(runHost(options), Host::kExitSuccess) << diagnostics.str();
    EXPECT_EQ(statusOfSpotRoute(), 200);

    // A server without the control route: the step fails and says why.
    server.removeRoute(standin::FaultControl::kPath);
    options.scriptFile = writeScript(R"(fault {"status": 500})"
                                     "\n");
    EXPECT_EQ(runHost(options), Host::kExitFailure);
    EXPECT_NE(diagnostics.str().find("the server did not take it (HTTP 404)"), std::string::npos)
        << diagnostics.str();
    // Still 200, because the run before cleared the fault and the failed step set no new one.
    EXPECT_EQ(statusOfSpotRoute(), 200);
    fnd::AppConfig::setServerBaseAddress(previousServer);
}

TEST_F(HostTest, AFailedStepEndsTheRunWithItsLineAndTheScreen) {
    HostOptions options;
    options.scriptFile = writeScript("wait Hello\ntap Nobody\nscreenshot never.png\n");
    options.outputDirectory = home.path();
    EXPECT_EQ(runHost(options), Host::kExitFailure);
    const std::string said = diagnostics.str();
    EXPECT_NE(said.find("line 2 (tap Nobody): no view shows the text \"Nobody\""), std::string::npos) << said;
    EXPECT_NE(said.find("The screen:\nWindow (0,0,320,568)"), std::string::npos) << said;
    EXPECT_NE(said.find("\"Hello\""), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "never.png"));
    EXPECT_EQ(delegate->events.back(), "terminate") << "the application is still told it ends";

    // The step's limit, scaled as the options say.
    options.scriptFile = writeScript("wait \"Not there\" 0.2\n");
    // The limit of 0.2 seconds is multiplied by the wait scale of 2, which gives the 0.4 s in the
    // message.
    options.waitScale = 2;
    // The stream still holds the first run's text, so it is emptied before the second run.
    diagnostics.str("");
    EXPECT_EQ(runHost(options), Host::kExitFailure);
    EXPECT_NE(diagnostics.str().find("no view shows the text \"Not there\" after 0.4 s"), std::string::npos)
        << diagnostics.str();
}

TEST_F(HostTest, AWrongScriptIsRefusedBeforeTheApplicationStarts) {
    HostOptions options;
    options.scriptFile = writeScript("wait Hello\nfly away\nwait\n");
    EXPECT_EQ(runHost(options), Host::kExitUsage);
    EXPECT_EQ(delegatesMade, 0);
    EXPECT_NE(diagnostics.str().find("test.script: line 2: unknown step \"fly\""), std::string::npos)
        << diagnostics.str();
    EXPECT_NE(diagnostics.str().find("line 3: expected: wait TEXT"), std::string::npos) << diagnostics.str();
}

TEST_F(HostTest, AnAddressForAnInstanceThatDoesNotRunOpensInANewOne) {
    HostOptions options;
    options.openUrl = "velmora:map/37.8/-122.45/10/obs";
    options.scriptFile = writeScript("wait \"Opened velmora:map/37.8/-122.45/10/obs\" 2\n");
    EXPECT_EQ(runHost(options), Host::kExitSuccess) << diagnostics.str();
    // Index 2 follows launched and active, so the address is opened once the application is up.
    // The source is velmora-desktop and not velmora-script, because the address came from the
    // options.
    EXPECT_EQ(delegate->events[2], "open velmora:map/37.8/-122.45/10/obs from velmora-desktop");
}

TEST_F(HostTest, OneInstancePerHome) {
    // running has to stay in scope, since its channel holds the home's lock for as long as it
    // lives. The options carry no address or push to hand over, so the host fails instead of
    // passing something on.
    auto running = host::InstanceChannel::open(home.path(), [](const host::InstanceMessage&) {});
    ASSERT_EQ(running.status, host::InstanceChannel::OpenStatus::Listening);
    HostOptions options;
    options.scriptFile = writeScript("wait Hello\n");
    EXPECT_EQ(runHost(options), Host::kExitFailure);
    EXPECT_EQ(delegatesMade, 0);
    EXPECT_NE(diagnostics.str().find("already runs with the data home"), std::string::npos)
        << diagnostics.str();
}

TEST_F(HostTest, AHomeOtherUsersMayWriteInIsRefusedBeforeTheApplicationStarts) {
    const velmora::test::ScratchFolder sharedFolder("velmora-shared");
    const auto& shared = sharedFolder.path();
    // With 01777 anyone may write in the folder, and the sticky bit merely limits deleting and
    // renaming, which does not make the home acceptable. The mode is set with chmod because a mode
    // given at creation would be cut down by the umask.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    HostOptions options;
    options.home = shared;
    options.scriptFile = writeScript("wait Hello\n");

    EXPECT_EQ(runHost(options), Host::kExitFailure);

    EXPECT_EQ(delegatesMade, 0);
    EXPECT_NE(diagnostics.str().find(shared.string() + " cannot hold the application's data: other users may "
                                                       "write in it"),
              std::string::npos)
        << diagnostics.str();
    EXPECT_TRUE(std::filesystem::is_empty(shared)) << "no lock, socket or settings left there";
}

// The lock is what keeps a second instance off the home; with a link in its
// place, two instances would run on one home at once.
TEST_F(HostTest, AHomeWithALinkAtItsLockIsRefusedBeforeTheApplicationStarts) {
    const velmora::test::ScratchFolder elsewhere("velmora-elsewhere");
    // The target does not exist. An open that followed the link and was allowed to create would
    // make a file in elsewhere, so the empty folder at the end shows that the link was not
    // followed.
    std::filesystem::create_symlink(elsewhere.path() / "lock", host::InstanceChannel::lockPath(home.path()));
    HostOptions options;
    options.scriptFile = writeScript("wait Hello\n");

    EXPECT_EQ(runHost(options), Host::kExitFailure);

    EXPECT_EQ(delegatesMade, 0);
    EXPECT_NE(diagnostics.str().find(home.path().string() +
                                     " cannot hold the application's data: its lock velmora.lock is a link"),
              std::string::npos)
        << diagnostics.str();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST_F(HostTest, AScreenshotAloneShowsTheSettledLaunchOnTheChosenDevice) {
    // Width and height are the picture's pixels, that is points times scale after turning. A size
    // of 375 by 667 at scale 3 gives 1125 by 2001, and the tablet's 768 by 1024 at scale 1 gives
    // 1024 by 768 in landscape.
    const struct {
        const char* name;
        fnd::DeviceIdiom device;
        std::optional<fnd::ScreenSize> size;
        double scale;
        fnd::InterfaceOrientation orientation;
        int width;
        int height;
    } cases[] = {
        {"phone", fnd::DeviceIdiom::Phone, std::nullopt, 2, fnd::InterfaceOrientation::Portrait, 640, 1136},
        {"tablet landscape", fnd::DeviceIdiom::Tablet, std::nullopt, 1,
         fnd::InterfaceOrientation::LandscapeLeft, 1024, 768},
        {"sized phone", fnd::DeviceIdiom::Phone, fnd::ScreenSize{375, 667}, 3,
         fnd::InterfaceOrientation::Portrait, 1125, 2001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.device = c.device;
        options.size = c.size;
        options.scale = c.scale;
        options.orientation = c.orientation;
        // Each case has its own folder, so a picture from an earlier case cannot pass for this
        // one.
        options.screenshotFile = home.path() / c.name / "launch.png";
        EXPECT_EQ(runHost(options), Host::kExitSuccess) << diagnostics.str();
        EXPECT_FALSE(delegate->screen->banner->isHidden()) << "work due soon after launch ran first";
        EXPECT_TRUE(delegate->screen->later->isHidden()) << "work due later is not waited for";
        const auto shot = gfx::Image::fromFile(*options.screenshotFile);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->pixelWidth(), c.width);
        EXPECT_EQ(shot->pixelHeight(), c.height);
        // The cases share one test, so the fixture is taken down and set up again by hand after
        // each. The SetUp after the last case is matched by the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

} // namespace host_test
