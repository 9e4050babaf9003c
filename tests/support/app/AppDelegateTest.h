#pragma once

#include <memory>
#include <string>

#include "Classes/shell/AppDelegate.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace velmora::test {

// A test of the application delegate's state: a fresh data home, the stand-in
// server and a delegate installed as the application's services. The facade's
// account state (access level, alert device, active profile) and the progress
// overlay are reset afterwards.
class AppDelegateTest : public StandinServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new delegate over the same data home, as after a restart of the
    // process (the old one is dropped).
    void restart();
    // A session of the stand-in's account "tester", stored as the facade
    // and the settings keep a signed-in user.
    std::string signIn();
    // Pumps the main loop until `done`, also letting background work finish.
    [[nodiscard]] bool pumpUntil(const std::function<bool()>& done);

    TempHome home;
    std::shared_ptr<AppDelegate> app;
};

} // namespace velmora::test
