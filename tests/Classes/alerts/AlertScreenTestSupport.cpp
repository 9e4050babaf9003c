#include "AlertScreenTestSupport.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "support/app/SignedInTester.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/AlertService.h"
#include "tools/standin-server/SessionService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace velmora::test {

void AlertScreenTest::TearDown() {
    const auto api = KRAPI::sharedKRAPI();
    // KRAPI is shared, so a device left in it would still be there for the test that runs next.
    api->setIphoneAlertDevice(nullptr);
    StationPageTest::TearDown();
}

void AlertScreenTest::signInTester() {
    velmora::test::signInTester(standin_->session());
    const auto api = KRAPI::sharedKRAPI();
    api->setActiveProfile(testersMasterProfile());
    api->setIphoneAlertDevice(
        KRAlertDevice::initWithAlertDeviceData(KRDataRow(fnd::Value{{"id", kTesterDevice},
                                                                    {"alerts_enabled", true},
                                                                    {"max_message_count", 200},
                                                                    {"message_count", 17}})));
}

std::optional<standin::Account> AlertScreenTest::testerAccount() {
    return standin_->session().accounts().account("tester");
}

// The account is fetched anew on each call, so the result shows the server's state at that moment.
// It is a copy, and changing it does not change the server.
std::optional<standin::AlertRule> AlertScreenTest::serverAlert(std::uint64_t alertId) {
    const auto account = testerAccount();
    if (!account) {
        return std::nullopt;
    }
    for (const auto& alert : account->alerts) {
        if (alert.id == alertId) {
            return alert;
        }
    }
    return std::nullopt;
}

std::shared_ptr<KRAlert> AlertScreenTest::clientAlert(std::uint64_t alertId) {
    const auto alert = serverAlert(alertId);
    if (!alert) {
        return nullptr;
    }
    const auto service = server().service<standin::AlertService>();
    return KRAlert::initWithAlertData(KRDataRow(service->alertJson(*alert, 0)));
}

std::shared_ptr<KRSpot> AlertScreenTest::spotOfAlert(std::uint64_t alertId) {
    const auto alert = serverAlert(alertId);
    if (!alert) {
        return nullptr;
    }
    const auto* record = server().service<standin::SpotService>()->catalog().find(alert->spotId);
    return record ? listSpot(*record) : nullptr;
}

std::shared_ptr<ui::AlertView> AlertScreenTest::visibleAlertView() const {
    return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
}

// A condition that already holds costs no time. Otherwise up to 200 rounds add 0.1 each, at most
// 20 on the virtual clock. `done` runs many times, so it should have no side effects.
bool AlertScreenTest::waitFor(const std::function<bool()>& done) {
    for (int round = 0; round < 200; ++round) {
        if (done()) {
            return true;
        }
        fnd::MainLoop::main().pumpUntil(done, 0.05);
        advance(0.1);
    }
    // The rounds move the virtual clock on by a bounded stretch; what still
    // waits on real work (a slow machine's server or worker) gets the main
    // loop's hang limit, without more virtual time.
    return fnd::MainLoop::main().pumpUntil(done);
}

} // namespace velmora::test
