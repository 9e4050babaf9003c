#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/SpotData.h"

class AppDelegate;

namespace velmora::test {

// A screen test of the spot lists against a fresh stand-in server, with an
// installed application delegate (the holder of the shared spot lists), a
// guest's account state and an empty progress overlay.
class ListsScreenTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    // A session of the stand-in's account "tester", as a signed-in user keeps it.
    void signIn();
    // The stand-in's weather stations within `radiusKm` of a point, nearest first.
    std::vector<const standin::SpotRecord*> stationsNear(double latitude, double longitude, double radiusKm);
    // Runs the main loop until no row graph and no saved-item call is under way.
    static bool waitForBackgroundWork();

    std::unique_ptr<StandinServer> standin_;
    std::shared_ptr<AppDelegate> app_;
};

} // namespace velmora::test
