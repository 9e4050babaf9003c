#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"

class AppDelegate;
namespace gfx {
class Image;
}

namespace velmora::test {

// A screen test of the meteorologists' forecast screens against a fresh
// stand-in server, with the application delegate installed, an empty
// request cache and the progress overlay starting hidden.
class OperationalForecastTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    standin::SessionService& session() { return standin_->session(); }
    // Signs a new token in to the stand-in's account "tester" and stores it
    // as the application's token.
    std::string signInTester();
    // Runs the main loop (background work included) until `done`.
    static bool pumpUntil(const std::function<bool()>& done);
    // Runs the main loop until the overlay no longer spins.
    static bool waitWhileBusy();
    // Saves the window's screenshot as a PNG under the test's home and reads
    // it back, as a reviewer would look at it.
    std::shared_ptr<gfx::Image> renderToPng(const std::string& name);

    std::unique_ptr<StandinServer> standin_;
    std::shared_ptr<AppDelegate> app_;
};

} // namespace velmora::test
