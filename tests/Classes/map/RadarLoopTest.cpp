#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "Classes/controls/CustomProgressView.h"
#include "Classes/controls/CustomUIButton.h"
#include "Classes/map/ImageAnimatorViewController.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapView.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Slider.h"
#include "tools/standin-server/Fault.h"

namespace radar_loop_test {

using velmora::test::describePixel;

constexpr const char* kRadarPath = "/krengine/rest/radar/getMap";
constexpr const char* kSatellitePath = "/krengine/rest/satellite/getMap";
constexpr double kLoopLoadLimitSeconds = 60;

// File numbers run against time: 1.png is the newest frame and 13.png the oldest. The player
// counts the other way, so its frame i is file 13 - i: index 0 shows 13.png and index 12 shows
// 1.png.
std::filesystem::path framePath(int number) {
    return fnd::AppDirectories::caches() / (std::to_string(number) + ".png");
}

// Formats in the device's time zone, as the player's label does, whereas the dates in the requests
// are in UTC.
std::string labelTime(double time) {
    return fnd::DateFormatter("dd MMMM hh:mm a", fnd::TimeZone::device()).format(time);
}

// Adds to the map screen fixture the wait for a finished loop, short accessors for the player and
// its settings, and the layout check that the phone and tablet tests share.
class RadarLoopTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        // With auto_radar at 0 a new player stands still on the newest frame, which most checks
        // below start from. Tests that want a running loop store 1 before the frames are loaded.
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("0"), "auto_radar");
    }

    // Until the frames are in and the player is on the map.
    bool loopLoaded() {
        // The stand-in draws thirteen map-sized frames (a tablet's four times
        // a phone's), which on a loaded machine takes well over the usual
        // ten seconds.
        return fnd::MainLoop::main().pumpUntil(
            [&] { return !screen_->radarLoopLayer().queue() && screen_->radarLoopLayer().player(); },
            kLoopLoadLimitSeconds);
    }
    // Empty until a loop has loaded and again after the mode is left. A reload brings a different
    // player, so a test that compares the two keeps the old one in a variable of its own.
    std::shared_ptr<ImageAnimatorViewController> player() { return screen_->radarLoopLayer().player(); }
    // The time of the newest frame in seconds. Radar frame i lies (12 - i) * 600 seconds before
    // it, a satellite frame (12 - i) * 900.
    double radarTime() { return app_->userDefaults()->doubleForKey("radarTime"); }
    // The setting is stored as text in one place and as a number in another, so it is read back as
    // text. A missing value gives an empty string, which equals neither "0" nor "1".
    std::string autoRadar() {
        const auto value = KRAPI::sharedKRAPI()->settingsValueForKey("auto_radar");
        return value ? fnd::textValue(*value).value_or("") : "";
    }
    // Compares the encoded image data, so it does not matter whether the button holds the same
    // image object. The accessibility label has to agree with the picture; a name other than
    // "pause" is checked against the play label.
    bool buttonShows(const char* name) {
        auto shown = player()->playPauseButton()->imageForState(ui::ControlState::Normal);
        const std::string_view label = std::string_view(name) == "pause"
                                           ? ImageAnimatorViewController::kPauseAccessibilityLabel
                                           : ImageAnimatorViewController::kPlayAccessibilityLabel;
        return shown && shown->pngData() == gfx::Image::named(name)->pngData() &&
               player()->playPauseButton()->accessibilityLabel() == label;
    }
    // On the device as it is set: the player's bar holds its slider and
    // time without overlap, and a finger on the slider scrubs back.
    void expectAPlayerThatLaysOutAndScrubs() {
        showScreen(MapSearchViewController::kModeRadar, 45.0, -122.5, 9);
        ASSERT_TRUE(loopLoaded());
        auto loop = player();
        ui::Driver driver(window_);
        driver.layout();
        // The layout check covers the whole window. Findings outside the player are dropped, so
        // the rest of the map screen cannot make this test fail.
        std::vector<ui::LayoutFinding> ofThePlayer;
        for (const auto& finding : driver.checkLayout()) {
            if (finding.view->isDescendantOfView(loop.get())) {
                ofThePlayer.push_back(finding);
            }
        }
        EXPECT_TRUE(ofThePlayer.empty()) << ui::LayoutCheck::describe(ofThePlayer);
        // The slider and the label have frames in the bar's own coordinates, hence the bar's
        // bounds here. The play button lies beside the bar in the player, so the checks below use
        // the bar's frame and convert the slider and the label to the player's coordinates.
        const gfx::Rect bar = loop->progressView()->bounds();
        EXPECT_TRUE(bar.contains(loop->slider()->frame())) << loop->slider()->frame();
        EXPECT_TRUE(bar.contains(loop->timeLabel()->frame())) << loop->timeLabel()->frame();
        // One bar: the time across its upper row, the play button at the
        // left end of its lower row and the slider beside it; the slider
        // stands at the frame shown.
        const gfx::Rect outer = loop->progressView()->frame();
        const gfx::Rect play = loop->playPauseButton()->frame();
        EXPECT_TRUE(outer.contains(play)) << "play " << play << " outside the bar " << outer;
        const gfx::Rect slider = loop->slider()->convertRectToView(loop->slider()->bounds(), loop.get());
        EXPECT_LE(play.maxX(), slider.minX()) << "play " << play << " slider " << slider;
        EXPECT_GE(play.minY(),
                  loop->timeLabel()->convertRectToView(loop->timeLabel()->bounds(), loop.get()).maxY());
        // The touch area is a view of its own and may be larger than the visible button. If it
        // reached over the slider, it could take touches meant for the slider's left end.
        EXPECT_LE(loop->playPauseButtonTrans()->frame().maxX(), slider.minX())
            << "the play button's touch area ends short of the slider";
        EXPECT_NEAR(outer.midX(), loop->bounds().midX(), 0.5) << "the bar stands centred";
        // Thirteen frames have the indices 0 to 12, so 12 is the newest one, on which a resting
        // player waits.
        EXPECT_EQ(loop->slider()->value(), 12);
        // The spinner of the next download turns over the middle of the map.
        EXPECT_EQ(screen_->radarActivityIndicator()->center(), screen_->map()->center());
        // The controls stand clear of the map's credit, the play button beside
        // the slider's row, also when the player lies over a shorter map (a
        // banner, a turn).
        const auto map = screen_->map();
        const gfx::Rect credit = map->attributionRect();
        ASSERT_FALSE(credit.isNull());
        // The distance from the map's bottom edge up to the top of the credit. With a map 500 high
        // and a credit starting at 480 it is 20, so in a player 410 high the controls must end at
        // 390 or above.
        const double belowCreditTop = map->bounds().height() - credit.minY();
        const gfx::Rect full = loop->frame();
        EXPECT_EQ(full, map->bounds());
        // The height goes down by 90 and back again. The second 0 shows that the layout recovers
        // and does not keep offsets from the shorter player.
        for (const double shorter : {0.0, 90.0, 0.0}) {
            SCOPED_TRACE(shorter);
            loop->setFrame({full.minX(), full.minY(), full.width(), full.height() - shorter});
            loop->layoutIfNeeded();
            for (const std::shared_ptr<ui::View>& control :
                 {std::shared_ptr<ui::View>(loop->playPauseButton()),
                  std::shared_ptr<ui::View>(loop->progressView())}) {
                EXPECT_LE(control->frame().maxY(), loop->bounds().height() - belowCreditTop)
                    << control->description();
            }
            // The play button is centred on the lower of the bar's rows, half a row height above
            // the bar's bottom edge.
            EXPECT_EQ(loop->playPauseButton()->frame().midY(),
                      loop->progressView()->frame().maxY() - ImageAnimatorViewController::kRowHeight / 2);
        }

        // A real drag through the driver, not a direct call of the action. Frame 6 is 12 - 6 = 6
        // steps before the newest, so the label shows the time 3600 seconds before radarTime.
        ASSERT_TRUE(driver.slide(loop->slider(), 6));
        EXPECT_EQ(loop->shownFrame(), 6);
        EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime() - 6 * 600));
        // The label can be found by this accessibility name, so renaming it breaks whatever looks
        // it up that way.
        EXPECT_EQ(driver.findByAccessibilityLabel("radar_time"), loop->timeLabel());
    }
};

TEST_F(RadarLoopTest, DownloadsThirteenFramesOfTheVisibleBoxAndWaitsOnTheNewest) {
    showScreen(MapSearchViewController::kModeRadar, 45.0, -122.5, 9);
    ASSERT_TRUE(loopLoaded());
    // A loop cancelled by an earlier region change may have sent a few.
    auto requests = server().recordedRequests(kRadarPath);
    ASSERT_GE(requests.size(), 13u);
    // Keeps the last thirteen requests, which belong to the loop that finished. Earlier ones may
    // carry another centre or zoom and would fail the comparisons below.
    requests.erase(requests.begin(), requests.end() - 13);
    auto map = screen_->map();
    const maps::Coordinate center = map->centerCoordinate();
    // The server is asked for one level less than the map's fractional level: a map at scale 1 has
    // level 21 and asks for 20. The level is computed as a float and then widened, and doing the
    // same here makes the "%f" texts agree to the last digit.
    const double zoom =
        static_cast<double>(MapSearchViewController::zoomScaleToZoomLevelFractional(map->zoomScale())) - 1;
    std::vector<std::string> dates;
    for (const auto& request : requests) {
        EXPECT_EQ(request.queryValue("center_lat"), fnd::format("%f", center.latitude));
        EXPECT_EQ(request.queryValue("center_lon"), fnd::format("%f", center.longitude));
        EXPECT_EQ(request.queryValue("zoom"), fnd::format("%f", zoom));
        EXPECT_EQ(request.queryValue("product"), "N0Q");
        // The size is cut to whole points, so a fractional map width is rounded down in the
        // request.
        EXPECT_EQ(request.queryValue("width"), std::to_string(static_cast<int>(map->frame().width())));
        EXPECT_EQ(request.queryValue("height"), std::to_string(static_cast<int>(map->frame().height())));
        dates.push_back(request.queryValue("date"));
    }
    // Up to four downloads run together, so the requests may arrive in another order than the
    // frames. Dates of this fixed-width UTC form sort as text in the order of time.
    std::sort(dates.begin(), dates.end());
    const fnd::DateFormatter utc("yyyy-MM-dd'T'HH:mm:ss'Z'", fnd::TimeZone::utc());
    EXPECT_EQ(dates.back(), utc.format(radarTime())) << "frame 1 is the newest";
    for (std::size_t i = 1; i < dates.size(); ++i) {
        // The dates carry whole seconds, so two neighbours may differ from 600 by up to one
        // second.
        EXPECT_NEAR(*utc.parse(dates[i]) - *utc.parse(dates[i - 1]), 600, 1);
    }

    ASSERT_EQ(screen_->radarLoopLayer().frames().size(), 13u);
    // The list runs from oldest to newest, the order of playing, and so starts with the highest
    // file number.
    EXPECT_EQ(screen_->radarLoopLayer().frames().front(), framePath(13));
    EXPECT_EQ(screen_->radarLoopLayer().frames().back(), framePath(1));
    for (int number = 1; number <= 13; ++number) {
        SCOPED_TRACE(number);
        // Each file is read back and decoded, so an error page or a cut-off reply saved under a
        // frame's name would be found.
        const auto bytes = fnd::AtomicFile::read(framePath(number));
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(gfx::Image::fromData(*bytes));
    }

    auto loop = player();
    // Mode 0 is the radar player; the satellite test below expects 1.
    EXPECT_EQ(loop->mode(), 0);
    EXPECT_EQ(loop->animationNumFrames(), 13);
    EXPECT_DOUBLE_EQ(loop->animationFrameDuration(), 0.25);
    EXPECT_EQ(loop->animationRepeatCount(), 1000000);
    EXPECT_EQ(loop->superview().get(), map.get());
    EXPECT_EQ(loop->frame(), map->frame());
    EXPECT_FALSE(loop->isAnimating()) << "auto_radar is 0";
    EXPECT_EQ(loop->shownFrame(), 12);
    EXPECT_TRUE(buttonShows("play"));
    // At rest the progress is 0 although the newest frame, index 12, is on display. It starts to
    // follow the frame with the first tick.
    EXPECT_FLOAT_EQ(static_cast<float>(loop->progressView()->progress()), 0.0f);
    EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime()));
    EXPECT_DOUBLE_EQ(loop->imageView()->alpha(), 0.6);
    EXPECT_FALSE(app_->userDefaults()->objectForKey("radarTime")->is_null());
}

TEST_F(RadarLoopTest, AtMostFourDownloadsAtOnceAndTheFirstFailureCancelsTheRest) {
    // The screen starts in a mode without a loop, so the calls of loadFrames below are what begins
    // the downloads.
    showScreen(MapSearchViewController::kModeWindObs, 45.0, -122.5, 9);
    // The frames wait at the server until as many run at once as the queue
    // lets run: then they all go on.
    server().injectFault(kRadarPath, standin::Fault{.held = true});
    screen_->radarLoopLayer().loadFrames(false);
    // Held in a local variable because the layer lets go of its queue when the loop is done, while
    // the peak count is read after that.
    auto queue = screen_->radarLoopLayer().queue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->requestsCount(), 13u);
    // Four replies held at once prove that the queue really runs four transfers side by side. With
    // a lower limit this wait would time out.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() >= 4; }));
    // The fault goes first, then the held replies. In the opposite order, the downloads that start
    // as places become free would be held in their turn.
    server().clearFault(kRadarPath);
    server().releaseHeldReplies();
    ASSERT_TRUE(
        fnd::MainLoop::main().pumpUntil([&] { return queue->requestsCount() == 0; }, kLoopLoadLimitSeconds));
    EXPECT_LE(queue->peakConcurrentDownloads(), 4u);
    // The lower bound guards against a queue that keeps below the limit of four merely by loading
    // one frame after another.
    EXPECT_GE(queue->peakConcurrentDownloads(), 2u);
    ASSERT_TRUE(loopLoaded());

    standin::Fault broken;
    broken.httpStatus = 500;
    // One request gets status 500 and the rest would succeed, so frames missing beyond that one
    // are due to the cancelling.
    broken.times = 1;
    server().injectFault(kRadarPath, broken);
    server().clearRecordedRequests();
    screen_->radarLoopLayer().loadFrames(false);
    // Taken before the wait, since the layer drops the queue at the end. Cancelled transfers may
    // still be winding up by then, and the files are counted once none is left.
    queue = screen_->radarLoopLayer().queue();
    ASSERT_TRUE(loopLoaded());
    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return queue->transfersInProgress() == 0; },
                                                kLoopLoadLimitSeconds));
    int missing = 0;
    for (int number = 1; number <= 13; ++number) {
        missing += std::filesystem::exists(framePath(number)) ? 0 : 1;
    }
    // The first load in this test wrote all thirteen files, so a missing one also shows that a
    // reload removes old frames. How many are missing depends on how many downloads finished
    // before the failure, hence a lower bound.
    EXPECT_GE(missing, 1);
    // The player comes all the same, without frames or controls.
    EXPECT_EQ(player()->animationNumFrames(), 0);
    EXPECT_FALSE(player()->playPauseButton());

    // One that plays by itself does not play without frames: it would end
    // and start again at every tick.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(1), "auto_radar");
    // Injected again because the fault above was good for one request and is used up.
    server().injectFault(kRadarPath, broken);
    screen_->radarLoopLayer().loadFrames(false);
    ASSERT_TRUE(loopLoaded());
    ASSERT_EQ(player()->animationNumFrames(), 0);
    EXPECT_FALSE(player()->isAnimating());
}

TEST_F(RadarLoopTest, PlaysFourFramesASecondOnTheVirtualClockAndScrubs) {
    showScreen(MapSearchViewController::kModeRadar, 45.0, -122.5, 9);
    ASSERT_TRUE(loopLoaded());
    auto loop = player();
    // Records the player's start and stop notifications in the order they arrive, which shows
    // where one run ends and the next begins.
    velmora::test::EventLog heard;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The address of the log serves as the observer's identity. The handlers hold a reference to
    // the log, so they are removed by that address at the end of the test, before the log goes out
    // of scope.
    center.addObserver(&heard, ImageAnimatorViewController::kDidStartNotification,
                       [&](const fnd::Notification&) { heard.push_back("start"); });
    center.addObserver(&heard, ImageAnimatorViewController::kDidStopNotification,
                       [&](const fnd::Notification&) { heard.push_back("stop"); });

    // Pressing play also stores the choice in auto_radar, so the next loop starts by itself.
    loop->playPauseAction(*loop->playPauseButton());
    EXPECT_TRUE(loop->isAnimating());
    EXPECT_EQ(autoRadar(), "1");
    EXPECT_TRUE(buttonShows("pause"));
    EXPECT_EQ(loop->shownFrame(), 12) << "no frame before the first tick";
    advance(0.25);
    // The first tick goes from the resting frame 12 to frame 1. That is 12 - 1 = 11 steps before
    // the newest, so the label stands 6600 seconds back and the progress is 1/12.
    EXPECT_EQ(loop->shownFrame(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(loop->progressView()->progress()), 1.0f / 12.0f);
    EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime() - 11 * 600));
    // Eleven more ticks bring frame 1 to frame 12. The run is not over yet: it ends with the tick
    // after that.
    advance(0.25 * 11);
    EXPECT_EQ(loop->shownFrame(), 12);
    EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime()));
    advance(0.25);
    // The run ended on the newest frame and the next began.
    EXPECT_EQ(heard, (velmora::test::EventLog{"start", "stop", "start"}));
    EXPECT_EQ(player(), loop) << "kept while runs remain";
    // Each finished run takes one from the repeat count of 1000000. The same player carries on, so
    // pointers to it stay good from one run to the next.
    EXPECT_EQ(loop->animationRepeatCount(), 999999);
    EXPECT_EQ(loop->animationStep(), 0);
    advance(0.25);
    EXPECT_EQ(loop->shownFrame(), 1);

    // The slider gives fractions, and the player cuts them off: 4.7 shows frame 4, not 5. The
    // label then stands 12 - 4 = 8 steps, or 4800 seconds, before the newest.
    loop->slider()->setValue(4.7);
    loop->sliderAction(*loop->slider());
    EXPECT_FALSE(loop->isAnimating());
    EXPECT_EQ(loop->shownFrame(), 4);
    EXPECT_TRUE(buttonShows("play"));
    EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime() - 8 * 600));
    // A whole second would be four ticks. The frame does not move, so scrubbing really stopped the
    // timer and did not merely change the button.
    advance(1);
    EXPECT_EQ(loop->shownFrame(), 4) << "paused";

    // Two presses, play and then pause, so the stored setting goes to 1 and back to 0.
    loop->playPauseAction(*loop->playPauseButton());
    loop->playPauseAction(*loop->playPauseButton());
    EXPECT_FALSE(loop->isAnimating());
    EXPECT_EQ(autoRadar(), "0");

    // With auto_radar at 1 the next loop plays by itself.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(1), "auto_radar");
    // Moving the map loads a new loop for the new region, and the new player reads auto_radar as
    // stored just above.
    moveTo(45.5, -122.0);
    ASSERT_TRUE(loopLoaded());
    // The test still holds the old player, so its address cannot have been reused and the
    // comparison is reliable. It can also still be asked whether it stopped.
    EXPECT_NE(player(), loop);
    EXPECT_TRUE(player()->isAnimating());
    EXPECT_FALSE(loop->isAnimating()) << "the old player was stopped";
    center.removeObserver(&heard);
}

TEST_F(RadarLoopTest, ARegionChangeMidDownloadCancelsAndRestartsWithTheNewFrames) {
    // The first region's frames wait at the server until the region changed.
    server().injectFault(kRadarPath, standin::Fault{.held = true});
    showScreen(MapSearchViewController::kModeRadar, 45.0, -122.5, 9);
    // Keeps the first queue alive past the region change, so that its cancelling and its last
    // transfers can be watched.
    auto old = screen_->radarLoopLayer().queue();
    ASSERT_TRUE(old) << "still downloading";
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() >= 1; }));
    // Clearing the faults lets the new region's requests through, while the replies already held
    // stay held until they are released. Clearing the record leaves out requests from before the
    // move.
    server().clearFaults();
    server().clearRecordedRequests();
    screen_->map()->setCenterCoordinate({46.0, -121.0}, false);
    fnd::MainLoop::main().runPending();
    // The region change does not restart the loop within the call. The clock has to move on a
    // little and the main loop has to run before the old queue is cancelled.
    advance(0.05);
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(old->isCancelled());
    // The old replies are let go after their queue was cancelled, so they arrive late, just when
    // they could overwrite the new region's files.
    server().releaseHeldReplies();
    ASSERT_TRUE(loopLoaded());
    // Wait for the old transfers to wind up: none of them may write a frame.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return old->transfersInProgress() == 0; },
                                                kLoopLoadLimitSeconds));
    // Lets completions that are already queued run, so a late write to a frame file would have
    // happened before the files are compared.
    fnd::MainLoop::main().runPending();
    auto requests = server().recordedRequests(kRadarPath);
    ASSERT_GE(requests.size(), 13u);
    requests.erase(requests.begin(), requests.end() - 13);
    for (const auto& request : requests) {
        // The path's leading slash is dropped because the base address brings its own. Reusing the
        // raw query asks for exactly the same image again.
        const std::string url = server().baseAddress() + request.path.substr(1) + "?" + request.rawQuery;
        const auto fetched = net::HttpClient::get(url);
        // The date says which frame file it is.
        const int number =
            static_cast<int>(std::lround(
                (radarTime() - *fnd::DateFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'", fnd::TimeZone::utc())
                                    .parse(request.queryValue("date"))) /
                600.0)) +
            1;
        // The number comes from the age of the date: at 0 seconds it is 0 + 1 = 1, at 7200 seconds
        // 12 + 1 = 13. Rounding evens out the fraction of a second that the date's text lost.
        SCOPED_TRACE(number);
        EXPECT_EQ(fnd::AtomicFile::read(framePath(number)), fetched.body);
    }
    EXPECT_EQ(player()->animationNumFrames(), 13);
}

TEST_F(RadarLoopTest, LeavingTheModeTearsTheLoopDown) {
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(1), "auto_radar");
    showScreen(MapSearchViewController::kModeRadar, 45.0, -122.5, 9);
    ASSERT_TRUE(loopLoaded());
    // A weak pointer, so the test does not keep the player alive itself and sees what the screen
    // does with it.
    std::weak_ptr<ImageAnimatorViewController> playing = player();
    ASSERT_TRUE(playing.lock()->isAnimating());
    screen_->setMode(MapSearchViewController::kModeWindObs);
    // Applies the pending mode directly, without the notification of a closing menu.
    screen_->applyModeChange();
    EXPECT_FALSE(player());
    // The player may be gone already or still be held for a moment. In the second case it has to
    // be stopped and off the map, or its timer would keep running unseen.
    if (auto loop = playing.lock()) {
        EXPECT_FALSE(loop->isAnimating());
        EXPECT_FALSE(loop->superview());
    }

    // Leaving while frames download: no player comes afterwards.
    standin::Fault slow;
    // The delay keeps the downloads running long enough for the mode to be left in the middle of
    // them.
    slow.delaySeconds = 0.2;
    server().injectFault(kRadarPath, slow);
    screen_->setMode(MapSearchViewController::kModeRadar);
    screen_->applyModeChange();
    auto downloading = screen_->radarLoopLayer().queue();
    ASSERT_TRUE(downloading);
    screen_->setMode(MapSearchViewController::kModeWindObs);
    screen_->applyModeChange();
    EXPECT_TRUE(downloading->isCancelled());
    // Waits for the cancelled transfers to end and then runs what they left on the main loop.
    // Checked earlier, a player that comes too late would be missed.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return downloading->transfersInProgress() == 0; },
                                                kLoopLoadLimitSeconds));
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(player());
    EXPECT_FALSE(screen_->radarLoopLayer().queue());
}

TEST_F(RadarLoopTest, SatelliteFramesAreFifteenMinutesApart) {
    showScreen(MapSearchViewController::kModeSatellite, 45.0, -122.5, 7);
    ASSERT_TRUE(loopLoaded());
    // The satellite mode uses its own path, so a single request to the radar path means the two
    // were mixed up.
    EXPECT_TRUE(server().recordedRequests(kRadarPath).empty());
    auto requests = server().recordedRequests(kSatellitePath);
    ASSERT_GE(requests.size(), 13u);
    requests.erase(requests.begin(), requests.end() - 13);
    for (const auto& request : requests) {
        // The product parameter belongs to the radar requests; a satellite request leaves it out
        // altogether.
        EXPECT_FALSE(request.hasQuery("product"));
    }
    auto loop = player();
    EXPECT_EQ(loop->mode(), 1);
    // Frame 11 is one step before the newest, so label and time stand 900 seconds back, where a
    // radar frame would stand 600 back.
    loop->animationShowFrame(11);
    EXPECT_EQ(loop->timeLabel()->text(), labelTime(radarTime() - 15 * 60));
    EXPECT_NEAR(loop->currentRadarTime(), radarTime() - 900, 1e-6);
}

// Uses the device as the fixture sets it up, with no change of idiom or orientation.
TEST_F(RadarLoopTest, ThePhonesPlayerLaysOutItsBarAndScrubsUpright) {
    expectAPlayerThatLaysOutAndScrubs();
}

TEST_F(RadarLoopTest, TheTabletsPlayerLaysOutItsBarAndScrubsTurned) {
    // Idiom and orientation are set before the helper shows the screen, so the first layout
    // already runs for a turned tablet.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    expectAPlayerThatLaysOutAndScrubs();
}

// What the user sees: the newest frame over the map at 60 %, and the
// player's bar at the bottom.
TEST_F(RadarLoopTest, RendersTheNewestFrameOverTheMapWithThePlayer) {
    showScreen(MapSearchViewController::kModeRadar, 47.0, -100.0, 6);
    ASSERT_TRUE(loopLoaded());
    auto map = screen_->map();
    // Both renderings need the same finished map beneath. A tile arriving between them would
    // change the base colour and spoil the blend computed below.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }));
    auto frame = gfx::Image::fromData(*fnd::AtomicFile::read(framePath(1)));
    ASSERT_TRUE(frame);
    // Renders at two pixels per point. The frame has one pixel per point of the map, so its pixel
    // (x, y) is found at (2x, 2y) in the rendering.
    const ui::Renderer renderer(2);
    auto withPlayer = renderer.render(*map);
    auto loop = player();
    // Hiding the player for the second picture gives the colours of the bare map at the same
    // points. It is shown again afterwards, and its bar's frame is read next.
    loop->setHidden(true);
    auto bare = renderer.render(*map);
    loop->setHidden(false);
    int checked = 0;
    const gfx::Rect bar = loop->progressView()->frame();
    // Every seventh pixel is tried in both directions until twenty have been compared, which keeps
    // the test quick on a large frame.
    for (int y = 0; y < static_cast<int>(frame->size().height) && checked < 20; y += 7) {
        for (int x = 0; x < static_cast<int>(frame->size().width) && checked < 20; x += 7) {
            const gfx::Color rain = frame->colorAtPixel(x, y);
            // Inside a patch of one colour, away from the bar, so that the
            // scaling's smoothing does not mix in the neighbours.
            bool patch = rain.alpha() >= 0.8 && x > 0 && y > 0 && y < bar.minY() - 60;
            // The four neighbours must have the same colour. At the left and top edges patch is
            // already false, and the && then skips the lookup, so no pixel is read at -1.
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                patch = patch && frame->colorAtPixel(x + dx, y + dy) == rain;
            }
            if (!patch) {
                continue;
            }
            const gfx::Color base = bare->colorAtPixel(2 * x, 2 * y);
            const gfx::Color seen = withPlayer->colorAtPixel(2 * x, 2 * y);
            // The image view's alpha of 0.6 multiplies the pixel's own. With an opaque pixel of
            // red 0.5 over a map of red 0.9, the result is 0.6 * 0.5 + 0.4 * 0.9 = 0.66.
            const double a = 0.6 * rain.alpha();
            EXPECT_NEAR(seen.red(), a * rain.red() + (1 - a) * base.red(), 0.05)
                << describePixel(*withPlayer, 2 * x, 2 * y) << " base " << describePixel(*bare, 2 * x, 2 * y)
                << " rain " << describePixel(*frame, x, y);
            EXPECT_NEAR(seen.green(), a * rain.green() + (1 - a) * base.green(), 0.05);
            ++checked;
        }
    }
    // Without this check the test would pass on a frame that has no rain at all, since the loop
    // would then compare nothing.
    EXPECT_GT(checked, 0) << "the stand-in drew showers over the plains";
    // The bar is a dark band where the map was light.
    const int barX = static_cast<int>(2 * (bar.minX() + 20));
    // The point lies 20 points in from the bar's left end at half its height, doubled to pixels
    // like the others. The bar has to be darker there than the bare map by more than 0.1.
    const int barY = static_cast<int>(2 * bar.midY());
    EXPECT_LT(withPlayer->colorAtPixel(barX, barY).white(), bare->colorAtPixel(barX, barY).white() - 0.1)
        << describePixel(*withPlayer, barX, barY);
}

} // namespace radar_loop_test
