#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../station/StationPageTestSupport.h"
#include "tools/standin-server/Account.h"

class KRAlert;
class KRSpot;
namespace ui {
class AlertView;
}

namespace velmora::test {

// A screen test of the alert screens against a fresh stand-in server:
// the station page's fixture with the account "tester" signed in (its
// phone, device 3001, is this phone's push device) on request.
class AlertScreenTest : public StationPageTest {
protected:
    void TearDown() override;

    // Signs the session in as "tester": token, user name, access level,
    // the active profile 501 and the push device 3001 (17 of 200 sent).
    void signInTester();
    // The server's copy of the account.
    std::optional<standin::Account> testerAccount();
    std::optional<standin::AlertRule> serverAlert(std::uint64_t alertId);
    // The account's alert `alertId` the way the alert list holds it.
    std::shared_ptr<KRAlert> clientAlert(std::uint64_t alertId);
    // The spot of an alert of the account, as a list row holds it.
    std::shared_ptr<KRSpot> spotOfAlert(std::uint64_t alertId);
    // The alert view on screen, if any.
    std::shared_ptr<ui::AlertView> visibleAlertView() const;
    // Runs the main loop (advancing the clock for transitions) until `done`.
    bool waitFor(const std::function<bool()>& done);

    static constexpr std::uint64_t kTesterDevice = 3001;
    static constexpr std::uint64_t kFiringAlert = 7001;
    static constexpr std::uint64_t kQuietAlert = 7002;
};

} // namespace velmora::test
