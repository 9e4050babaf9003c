#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/SpotData.h"

namespace velmora::test {

// A screen test of the tide screens against a fresh stand-in server, with
// the progress overlay, the tide host and the analytics tracker starting
// empty.
class TideScreenTest : public SXScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Server& server() { return standin_->server(); }
    // The stand-in's tide stations within `radiusKm` of a point, nearest first.
    std::vector<const standin::SpotRecord*> tideStationsNear(double latitude, double longitude,
                                                             double radiusKm);
    // Runs the main loop until the overlay no longer spins.
    static bool waitWhileBusy();
    // Runs the main loop until no download is running.
    static void waitForDownloads();

    std::unique_ptr<StandinServer> standin_;
};

} // namespace velmora::test
