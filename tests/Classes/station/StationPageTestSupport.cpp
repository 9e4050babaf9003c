#include "StationPageTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationPageActions.h"
#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace velmora::test {

namespace {

// The KRAPI object is shared by the whole process, so this runs both before and after a test:
// nothing is inherited from the last one or left for the next.
void resetStationAccountState() {
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setActiveProfile(nullptr);
}

} // namespace

void StationPageTest::SetUp() {
    SXScreenTest::SetUp();
    kit::ProgressHUD::resetForTests();
    TideScreensHost::setCurrent(nullptr);
    StationPageActions::setCurrent(nullptr);
    resetStationAccountState();
    // The server comes before the app, so that whatever the app asks for while installing finds it
    // there.
    standin_ = std::make_unique<StandinServer>();
    app_ = AppDelegate::make();
    app_->install();
}

void StationPageTest::TearDown() {
    window_.reset();
    navigation_.reset();
    if (app_) {
        // Makes the app let go of the kept page while the app still exists. app_ can be null if
        // set-up stopped early.
        app_->setStationDetailViewController(nullptr);
    }
    // Downloads and the tracking request still under way finish first.
    fnd::MainLoop::main().pumpUntilIdle();
    // Requests that nobody holds any more may still finish and queue work on the main loop, which
    // runPending then carries out. The app and the server go only after that, since such work may
    // still need them.
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().runPending();
    KRApplicationServices::setCurrent(nullptr);
    app_.reset();
    standin_.reset();
    StationPageActions::setCurrent(nullptr);
    TideScreensHost::setCurrent(nullptr);
    resetStationAccountState();
    kit::ProgressHUD::resetForTests();
    SXScreenTest::TearDown();
}

// Returns the first weather station that fits; except rules out one id, for a test that needs a
// second station. The reference points into the server's catalogue and is good only while the
// server lives.
const standin::SpotRecord& StationPageTest::stationWithStatus(int status, bool otherProvider,
                                                              std::uint64_t except) {
    for (const auto& spot : server().service<standin::SpotService>()->catalog().spots()) {
        if (spot.type == standin::SpotCodes::weatherStation && spot.status == status &&
            (!otherProvider || spot.provider != 1) && spot.id != except) {
            return spot;
        }
    }
    // A reference has to be returned in any case, so the failure is recorded and the first spot
    // stands in.
    ADD_FAILURE() << "no station with status " << status;
    return server().service<standin::SpotService>()->catalog().spots().front();
}

std::shared_ptr<KRSpot> StationPageTest::listSpot(const standin::SpotRecord& record) {
    const fnd::Value row{{"spot_id", record.id},         {"name", record.name},
                         {"type", record.type},          {"lat", record.latitude()},
                         {"lon", record.longitude()},    {"provider", record.provider},
                         {"spot_status", record.status}, {"spot_rank", 1.0}};
    return KRSpot::initWithSpotData(KRDataRow(row));
}

bool StationPageTest::pumpUntil(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(done);
}

bool StationPageTest::waitForSpot(StationDetailViewController& page) {
    return pumpUntil([&page] { return !page.isWaitingForSpot(); });
}

// The page is a shared one, so a test may call this again to show it another spot.
std::shared_ptr<StationDetailViewController>
StationPageTest::openFromMap(const std::shared_ptr<KRSpot>& spot) {
    // The kept page leaves the panel it was shown in before.
    if (window_) {
        window_->setRootViewController(nullptr);
        advance(0.5);
    }
    window_.reset();
    navigation_.reset();
    // The page is given no spot directly; it takes the app's current one, which therefore has to
    // be set first.
    app_->setCurrentSpot(spot);
    auto page = StationDetailViewController::sharedStationPage();
    page->setOverrideActiveSpot(false);
    navigation_ = fnd::make<ui::NavigationController>(page);
    window_ = showWindow(navigation_);
    advance(0.5);
    EXPECT_TRUE(waitForSpot(*page));
    window_->layoutIfNeeded();
    return page;
}

// The scale is pixels per point: a 640-pixel screenshot of a 320-point window gives 2, so x from
// 10 to 20 covers pixels 20 to 39.
int StationPageTest::brightPixelsIn(const gfx::Image& screenshot, const ui::View& view,
                                    const gfx::Rect& rect) const {
    const gfx::Rect onScreen = view.convertRectToView(rect, nullptr);
    // A PNG read back does not know its scale: take it from the window's width.
    const double scale = screenshot.pixelWidth() / window_->bounds().width();
    int bright = 0;
    for (int y = static_cast<int>(onScreen.minY() * scale); y < static_cast<int>(onScreen.maxY() * scale);
         ++y) {
        for (int x = static_cast<int>(onScreen.minX() * scale); x < static_cast<int>(onScreen.maxX() * scale);
             ++x) {
            if (x < 0 || y < 0 || x >= screenshot.pixelWidth() || y >= screenshot.pixelHeight()) {
                continue;
            }
            const gfx::Color pixel = screenshot.colorAtPixel(x, y);
            // The strongest channel decides, so pure red counts as bright just as white does.
            bright += std::max({pixel.red(), pixel.green(), pixel.blue()}) > 0.6 ? 1 : 0;
        }
    }
    return bright;
}

std::shared_ptr<gfx::Image> StationPageTest::renderToPng(const std::string& name) {
    const auto path = home_->path() / (name + ".png");
    ui::Driver driver(window_);
    if (!driver.saveScreenshot(path)) {
        ADD_FAILURE() << "no screenshot at " << path;
        return nullptr;
    }
    // For a reviewer who wants to look at the page.
    if (const char* keep = std::getenv("VELMORA_TEST_RENDER_DIR")) {
        // Copy errors are dropped, so a bad folder cannot fail the test.
        std::error_code ignored;
        std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    return gfx::Image::fromFile(path);
}

} // namespace velmora::test
