#include "TideScreenTestSupport.h"

#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/ImageDownloader.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace velmora::test {

void TideScreenTest::SetUp() {
    SXScreenTest::SetUp();
    kit::ProgressHUD::resetForTests();
    TideScreensHost::setCurrent(nullptr);
    standin_ = std::make_unique<StandinServer>();
}

void TideScreenTest::TearDown() {
    window_.reset();
    waitForDownloads();
    fnd::MainLoop::main().pumpUntil([] { return true; });
    standin_.reset();
    TideScreensHost::setCurrent(nullptr);
    kit::ProgressHUD::resetForTests();
    SXScreenTest::TearDown();
}

std::vector<const standin::SpotRecord*> TideScreenTest::tideStationsNear(double latitude, double longitude,
                                                                         double radiusKm) {
    std::vector<const standin::SpotRecord*> stations;
    for (const auto& found :
         server().service<standin::SpotService>()->catalog().within(latitude, longitude, radiusKm)) {
        // The search returns spots of other types too; dropping them here keeps the order in which
        // the catalog gave the rest.
        if (found.spot->type == standin::SpotCodes::tideStation) {
            stations.push_back(found.spot);
        }
    }
    return stations;
}

bool TideScreenTest::waitWhileBusy() {
    // An error message still on show counts as not busy, so callers that care check the overlay's
    // state afterwards.
    return fnd::MainLoop::main().pumpUntil(
        [] { return kit::ProgressHUD::state().display != kit::ProgressHUDDisplay::Progress; });
}

void TideScreenTest::waitForDownloads() {
    fnd::MainLoop::main().pumpUntil(
        [] { return net::ImageDownloader::shared()->activeDownloadCount() == 0; });
}

} // namespace velmora::test
