#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../station/StationPageTestSupport.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/OperationalForecastFeedbackViewController.h"
#include "Classes/station/OperationalForecastViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "support/app/SignedInTester.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Server.h"

namespace save_in_flight_test {

using velmora::test::testersMasterProfile;

constexpr const char* kAddSpotPath = "/krengine/rest/profile/addSpotToProfile";
constexpr const char* kAddContainerPath = "/krengine/rest/profile/addContainerToProfile";
constexpr const char* kFeedbackPath = "/krengine/rest/forecast/addFeedback";
constexpr const char* kSpotListPath = "/krengine/rest/spot/getSpotSetByList";

class SaveInFlightTest : public velmora::test::StationPageTest {
protected:
    void signInTester() {
        velmora::test::signInTester(standin_->session());
        KRAPI::sharedKRAPI()->setActiveProfile(testersMasterProfile());
        app_->userDefaults()->setObject("lastProfileViewed", 501);
    }
    // Until the overlay that a save put up no longer spins: its answer is in.
    static bool overlayAnswered() {
        return kit::ProgressHUD::state().display != kit::ProgressHUDDisplay::Progress;
    }
};

// Every save a rider sends, tapped twice in a row (the second tap before the
// answer), reaches the server once; once the answer is in, failed or not,
// the same save goes again.
TEST_F(SaveInFlightTest, EachSaveIsSentOnceWhileItsAnswerIsOnItsWay) {
    struct Case {
        const char* name;
        const char* path;
        // One tap of the save.
        std::function<void()> save;
        // Whether the last save's answer has been handled.
        std::function<bool()> answered;
        // A spot that is a favourite has no star any more, and a forecast
        // the profile holds is not filed again.
        bool againAfterSuccess;
    };
    signInTester();
    const auto page = openFromMap(listSpot(stationWithStatus(standin::SpotCodes::reporting, true)));
    ASSERT_TRUE(page->spot());
    ASSERT_FALSE(page->spot()->isFavorite());
    ui::Driver driver(window_);
    std::size_t spotListsBefore = 0;

    const auto forecast = OperationalForecastViewController::init();
    // One that the tester's profiles do not hold yet.
    forecast->setForecastID("840");
    forecast->setForecastName("San Francisco Bay");
    const auto feedback = OperationalForecastFeedbackViewController::init();
    feedback->setForecastID("812");
    feedback->setPublishedForecastID(4400);
    app_->initializeActiveMapContainer();

    const std::vector<Case> cases = {
        {"the station page's star", kAddSpotPath,
         [&] {
             spotListsBefore = server().requestCount(kSpotListPath);
             ASSERT_TRUE(driver.tap(page->addToProfileAndAlertsButton()));
         },
         // The answer refreshes the page.
         [&] { return server().requestCount(kSpotListPath) > spotListsBefore && !page->isWaitingForSpot(); },
         false},
        {"the forecast page's star", kAddContainerPath, [&] { forecast->saveBriefing(); }, overlayAnswered,
         false},
        {"the forecast feedback", kFeedbackPath, [&] { feedback->sendFeedback("Spot on"); }, overlayAnswered,
         true},
        {"the saved map", kAddContainerPath, [&] { app_->saveActiveMapContainer("Trip map", true); },
         overlayAnswered, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        const auto sent = [&] { return server().requestCount(c.path); };
        const auto saveAndAnswer = [&](int taps) {
            for (int tap = 0; tap < taps; ++tap) {
                c.save();
            }
            ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(c.answered));
            ASSERT_TRUE(fnd::MainLoop::main().pumpUntilIdle());
        };

        server().injectFault(c.path, standin::Fault{.httpStatus = 500});
        saveAndAnswer(2);
        EXPECT_EQ(sent(), 1u) << "the second tap came before the answer";

        server().clearFaults();
        saveAndAnswer(2);
        EXPECT_EQ(sent(), 2u) << "a failed save goes again, once";

        if (c.againAfterSuccess) {
            saveAndAnswer(1);
            EXPECT_EQ(sent(), 3u) << "after a success the save goes again";
        }
    }
    EXPECT_TRUE(page->spot()->isFavorite()) << "the retried star added the spot";
}

} // namespace save_in_flight_test
