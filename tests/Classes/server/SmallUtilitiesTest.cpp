#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/server/DataDownloader.h"
#include "Classes/server/FTWCache.h"
#include "Classes/server/NSDate.h"
#include "Classes/server/UIDevice.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/net/HttpRequest.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace {

TEST(NSDateTest, RelativeAgeTexts) {
    struct Case {
        // Seconds from now: negative values lie in the past, positive ones in the future.
        double secondsAway;
        const char* text;
    };
    // Ages are rounded to the nearest unit: 59.6 seconds give 60 sec and 90 seconds, or 1.5
    // minutes, give 2 min. The sign is dropped, so a time five minutes ahead also reads "5 min
    // ago".
    const Case cases[] = {
        {-0.4, "Just Now"},    {-59.6, "60 sec ago"},     {-90, "2 min ago"},
        {-30, "30 sec ago"},   {-25 * 3600, "1 day ago"}, {-10 * 86400, "1 week ago"},
        {5 * 60, "5 min ago"}, {-2 * 3600, "2 hr ago"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSDate::relativeDate(fnd::Clock::now() + c.secondsAway), c.text) << c.secondsAway;
    }
}

TEST(FTWCacheTest, EntriesExpireAfterAWeek) {
    velmora::test::TempHome home;
    // Asking for the folder's path does not create the folder; the first stored entry does.
    EXPECT_FALSE(std::filesystem::exists(FTWCache::cacheDirectory()));
    FTWCache::setObject("six days", "young");
    EXPECT_TRUE(std::filesystem::exists(FTWCache::cacheDirectory()));

    fnd::MainLoop::main().advance(6 * 86400);
    EXPECT_EQ(FTWCache::objectForKey("young"), "six days");
    // Stored on day six, so that after two more days this entry is two days old and "young" is
    // eight, on either side of the one-week limit.
    FTWCache::setObject("fresh", "fresh");

    fnd::MainLoop::main().advance(2 * 86400);
    EXPECT_FALSE(FTWCache::objectForKey("young").has_value());
    // An expired entry is gone from the disk as well, not just withheld from the reader.
    EXPECT_FALSE(std::filesystem::exists(FTWCache::cacheDirectory() / "young"));
    EXPECT_EQ(FTWCache::objectForKey("fresh"), "fresh");
    EXPECT_FALSE(FTWCache::objectForKey("never-stored").has_value());
}

// A key that is a plain file name is used as it stands, and other keys are replaced by a name of
// 32 characters. Reading and storing map the key in the same way, so the caller can go on using
// the original key.
TEST(FTWCacheTest, KeysThatAreNotPlainFileNamesStayInsideTheFolder) {
    velmora::test::TempHome home;
    const std::string unsafe = "../../escape";
    FTWCache::setObject("data", unsafe);
    EXPECT_EQ(FTWCache::objectForKey(unsafe), "data");
    EXPECT_FALSE(std::filesystem::exists(fnd::AppDirectories::caches() / ".." / ".." / "escape"));
    EXPECT_EQ(FTWCache::fileNameForKey("tile_3-4.png"), "tile_3-4.png");
    EXPECT_EQ(FTWCache::fileNameForKey("http://x/y.png").size(), 32u);
    // Two dots in a row are enough to have the key replaced, even without a slash.
    EXPECT_EQ(FTWCache::fileNameForKey("a..b").size(), 32u);
}

TEST(UtilsTest, ScreenBoundsFollowTheOrientation) {
    struct Case {
        const char* version;
        fnd::InterfaceOrientation orientation;
        double width, height;
    };
    // iOS 8 began to turn the screen bounds with the orientation, while earlier versions kept them
    // in portrait. Versions on both sides of that change have to give the same result here: 320 by
    // 480, swapped to 480 by 320 in landscape.
    const Case cases[] = {
        {"7.0", fnd::InterfaceOrientation::Portrait, 320, 480},
        {"7.0", fnd::InterfaceOrientation::LandscapeLeft, 480, 320},
        {"7.1", fnd::InterfaceOrientation::LandscapeRight, 480, 320},
        {"8.0", fnd::InterfaceOrientation::LandscapeLeft, 480, 320},
        {"8.0", fnd::InterfaceOrientation::PortraitUpsideDown, 320, 480},
    };
    fnd::ScopeGuard resetDevice([] { fnd::Device::resetForTests(); });
    for (const auto& c : cases) {
        fnd::Device::setScreenSize(fnd::ScreenSize{320, 480});
        fnd::Device::setSystemVersion(c.version);
        fnd::Device::setStatusBarOrientation(c.orientation);
        const auto bounds = Utils::getCurrentScreenBoundsDependOnOrientation();
        EXPECT_EQ(bounds.size.width, c.width) << c.version;
        EXPECT_EQ(bounds.size.height, c.height) << c.version;
    }
}

TEST(UIDeviceTest, ScaleOfTheMainScreen) {
    fnd::ScopeGuard resetDevice([] { fnd::Device::resetForTests(); });
    fnd::Device::setScale(2);
    EXPECT_TRUE(UIDevice::screenIs2xResolution());
    fnd::Device::setScale(3);
    EXPECT_EQ(UIDevice::mainScreenScale(), 3);
    // The check is for a scale of exactly 2, so a screen with scale 3 does not count as 2x.
    EXPECT_FALSE(UIDevice::screenIs2xResolution());
}

class DataDownloaderTest : public velmora::test::StandinServerTest {};

// An HTTP error status is not a failure to the downloader: the 404 arrives as data without an
// error, and the caller has to judge the content.
TEST_F(DataDownloaderTest, DeliversTheBodyWhateverTheStatus) {
    server().setReply("/graph.png",
                      standin::Reply{.status = 404, .body = "not here", .contentType = "text/plain"});
    auto downloader = DataDownloader::init();
    std::optional<std::string> received;
    bool called = false;
    downloader->fetchDataWithRequest(
        net::HttpRequest::make(server().baseAddress() + "graph.png"),
        [&](std::optional<std::string> data, std::optional<net::HttpError> error) {
            called = true;
            received = data;
            EXPECT_FALSE(error.has_value());
        });
    // The callback comes through the main loop, so the download is still running here, before the
    // first pump.
    EXPECT_TRUE(downloader->isRunning());
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return called; }));
    EXPECT_EQ(received, "not here");
    EXPECT_FALSE(downloader->isRunning());
}

TEST_F(DataDownloaderTest, FailureAndCancellation) {
    auto downloader = DataDownloader::init();
    bool failed = false;
    downloader->fetchDataWithRequest(
        net::HttpRequest::make("http://127.0.0.1:1/none"),
        [&](std::optional<std::string> data, std::optional<net::HttpError> error) {
            // A failed connection gives an error and no data, and the flag is set only when both
            // hold.
            failed = !data && error.has_value();
        });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return failed; }));

    server().setReply("/slow", standin::Reply{.status = 200, .body = "late"});
    // The delay keeps the answer outstanding, so that the cancel below comes before it.
    server().injectFault("/slow", standin::Fault{.delaySeconds = 0.3});
    bool called = false;
    auto request = net::HttpRequest::make(server().baseAddress() + "slow");
    downloader->fetchDataWithRequest(request, [&](auto, auto) { called = true; });
    downloader->cancelConnection();
    EXPECT_FALSE(downloader->isRunning());
    // Waits for the request to end and then runs what is still queued, so that a callback that
    // escaped the cancel would have had its chance to run. Without these two steps the last check
    // could pass merely because nothing had been delivered yet.
    fnd::MainLoop::main().pumpUntil([&] { return request->isFinished(); });
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(called);
}

} // namespace
