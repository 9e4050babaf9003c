#include "MapScreenTestSupport.h"

#include <typeinfo>

#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"

namespace velmora::test {

void MapScreenTest::SetUp() {
    SXScreenTest::SetUp();
    kit::ProgressHUD::resetForTests();
    standin_ = std::make_unique<StandinServer>();
    app_ = AppDelegate::make();
    app_->install();
    app_->initializeActiveMapContainer();
    app_->userDefaults()->setObject("mapMoving", fnd::Value("0"));
    screen_ = MapSearchViewController::initWithNibName("MapSearchViewController");
    app_->setMapSearchViewController(screen_);
}

void MapScreenTest::TearDown() {
    // Outstanding requests end first, while the server and the screen they belong to still exist.
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().runPending();
    // A dialog still open (Customize) is closed as the user would.
    if (navigation_ && navigation_->presentedViewController()) {
        navigation_->dismissViewController(false);
    }
    // Runs what the dismissal has posted before the window and the controllers are released.
    fnd::MainLoop::main().runPending();
    window_.reset();
    navigation_.reset();
    if (app_) {
        app_->setMapSearchViewController(nullptr);
    }
    screen_.reset();
    fnd::MainLoop::main().pumpUntil([] { return true; });
    KRApplicationServices::setCurrent(nullptr);
    app_.reset();
    standin_.reset();
    // The shared KRAPI is not rebuilt for each test, so a profile left active would reach the next
    // one.
    KRAPI::sharedKRAPI()->setActiveProfile(nullptr);
    kit::ProgressHUD::resetForTests();
    SXScreenTest::TearDown();
}

void MapScreenTest::showScreen(const std::string& mode, double latitude, double longitude, int level) {
    screen_->setMode(mode);
    // Setting a mode marks it as a pending change. Clearing the mark lets the screen open in the
    // mode instead of applying it later.
    screen_->setModeChanged(false);
    screen_->setLatitude(static_cast<float>(latitude));
    screen_->setLongitude(static_cast<float>(longitude));
    screen_->setZoomLevel(level);
    navigation_ = showInNavigation(screen_);
    // A failed assertion leaves just this helper; the calling test goes on.
    ASSERT_TRUE(settle());
}

void MapScreenTest::moveTo(double latitude, double longitude) {
    screen_->map()->setCenterCoordinate({latitude, longitude}, false);
    ASSERT_TRUE(settle());
}

void MapScreenTest::applyMode(const std::string& mode) {
    screen_->setMode(mode);
    fnd::NotificationCenter::defaultCenter().post(
        kit::SideMenuContainer::kStateNotification, nullptr,
        fnd::Value{{"eventType", static_cast<int>(kit::SideMenuEvent::MenuDidClose)}});
}

bool MapScreenTest::settle() {
    auto& loop = fnd::MainLoop::main();
    loop.runPending();
    advance(0.05);
    // The forecast map fetches its models and picture on background queues.
    const bool done = loop.pumpUntil([] {
        // Both counts must be zero together, since a finished operation can still have work on its
        // way to the main loop.
        return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0 &&
               fnd::MainLoop::main().workInFlight() == 0;
    });
    net::HttpClient::waitForForgottenRequests();
    loop.runPending();
    advance(0.05);
    loop.runPending();
    // Tells whether the queues went quiet; the steps after the wait do not change the answer.
    return done;
}

std::vector<std::shared_ptr<KRSpot>> MapScreenTest::spotsOnMap() const {
    std::vector<std::shared_ptr<KRSpot>> spots;
    for (const auto& annotation : screen_->map()->annotations()) {
        const maps::Annotation& object = *annotation;
        // An exact type match, so an annotation of a class derived from KRSpot is left out, which
        // a dynamic cast would let in.
        if (typeid(object) == typeid(KRSpot)) {
            spots.push_back(std::static_pointer_cast<KRSpot>(annotation));
        }
    }
    return spots;
}

std::vector<std::shared_ptr<KRSpotView>> MapScreenTest::markerViews() const {
    std::vector<std::shared_ptr<KRSpotView>> views;
    for (const auto& spot : spotsOnMap()) {
        // A spot without a view, or with a view of another class, is skipped, so this list can be
        // shorter than the spots.
        if (auto view = std::dynamic_pointer_cast<KRSpotView>(screen_->map()->viewForAnnotation(spot))) {
            views.push_back(view);
        }
    }
    return views;
}

std::size_t MapScreenTest::regionRequestsSent() const {
    // Counts from the last time the recorded requests were cleared.
    return standin_->server().recordedRequests("/krengine/rest/spot/getSpotSetByZoomLevel").size();
}

} // namespace velmora::test
