#include "ListsScreenTest.h"

#include <nlohmann/json.hpp>

#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/ListFavoritesNavigation.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/HttpClient.h"
#include "support/app/SignedInTester.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace velmora::test {

namespace {

void resetListsAccountState() {
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setActiveProfile(nullptr);
}

} // namespace

void ListsScreenTest::SetUp() {
    SXScreenTest::SetUp();
    kit::ProgressHUD::resetForTests();
    resetListsAccountState();
    ListFavoritesNavigation::setCurrent(nullptr);
    standin_ = std::make_unique<StandinServer>();
    app_ = AppDelegate::make();
    app_->install();
}

void ListsScreenTest::TearDown() {
    // The window goes first, then work in flight and forgotten requests are waited for, all while
    // the delegate and the server still exist for late replies to reach.
    window_.reset();
    waitForBackgroundWork();
    net::HttpClient::waitForForgottenRequests();
    fnd::MainLoop::main().pumpUntil([] { return true; });
    KRApplicationServices::setCurrent(nullptr);
    app_.reset();
    standin_.reset();
    ListFavoritesNavigation::setCurrent(nullptr);
    resetListsAccountState();
    kit::ProgressHUD::resetForTests();
    SXScreenTest::TearDown();
}

void ListsScreenTest::signIn() {
    signInTester(standin_->session());
}

std::vector<const standin::SpotRecord*> ListsScreenTest::stationsNear(double latitude, double longitude,
                                                                      double radiusKm) {
    std::vector<const standin::SpotRecord*> stations;
    for (const auto& found :
         server().service<standin::SpotService>()->catalog().within(latitude, longitude, radiusKm)) {
        if (found.spot->type == standin::SpotCodes::weatherStation) {
            // Appending keeps the order in which within() gave the spots. The caller owns none of
            // the records.
            stations.push_back(found.spot);
        }
    }
    return stations;
}

bool ListsScreenTest::waitForBackgroundWork() {
    return fnd::MainLoop::main().pumpUntil([] { return fnd::MainLoop::main().workInFlight() == 0; });
}

} // namespace velmora::test
