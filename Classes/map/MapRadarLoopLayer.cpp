/*
 * Downloads the frames of a radar or satellite loop into the cache directory and plays them over
 * the map. loadFrames clears away the previous load, queues one request per frame and records the
 * files in frames_; when the queue ends, queueFinished hands over to startPlayer, which builds the
 * player from those paths. The queue's handlers are bound through replies_, which is renewed at
 * each load and each stop, so that only the current load is answered. queue_ is held only while
 * requests are outstanding, and stop relies on that to know whether the spinner is its to halt.
 */
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Classes/map/ImageAnimatorViewController.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapRadarLoopLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapView.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ReplyLimits.h"
#include "platform/ui/ActivityIndicatorView.h"

namespace {

// One pass over thirteen frames lasts 13 * 0.25 = 3.25, in the player's own time unit.
constexpr double kLoopFrameDuration = 0.25;
// Must not be zero: playerDidStop takes the player off the map when it finds a repeat count of 0.
constexpr std::int64_t kLoopRepeatCount = 1000000;

// The name holds only the number, so radar and satellite loops share the same thirteen files. That
// is why loadFrames deletes them before it asks for new ones.
std::filesystem::path loopFramePath(int number) {
    return fnd::AppDirectories::caches() / fnd::format("%d.png", number);
}

// The queue's body check: a reply whose bytes do not decode to an image, such as an error text,
// gives false.
bool loopFrameIsImage(std::string_view body) {
    return gfx::Image::fromData(body) != nullptr;
}

// The radar host without its final "/", so that the service paths join it.
std::string loopRadarHost() {
    // Strips every trailing slash, not just one, and an empty host stays empty.
    std::string host = fnd::AppConfig::tileHost();
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

} // namespace

MapRadarLoopLayer::MapRadarLoopLayer(MapLayerHost& host) : host_(host) {}

// The did-stop observer captures a bare this, so it must not outlive the layer.
MapRadarLoopLayer::~MapRadarLoopLayer() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

// T and Z are quoted and so copied as plain letters. The Z is true only because the formatter
// works in UTC.
std::string MapRadarLoopLayer::utcFrameTime(double date) {
    return fnd::DateFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'", fnd::TimeZone::utc()).format(date);
}

// The old downloads are cancelled before any old frame file goes, so that
// none of them can write a stale frame among the new ones.
void MapRadarLoopLayer::loadFrames(bool satellite) {
    if (queue_) {
        queue_->cancelAllOperations();
        queue_.reset();
    }
    for (int number = 1; number <= kFrameCount; ++number) {
        // The error_code overload does not throw, so a file that cannot be removed does not end
        // the load.
        std::error_code ignored;
        std::filesystem::remove(loopFramePath(number), ignored);
    }
    // Comes before the binds below: renewed after them, the scope would cut off this load's own
    // handlers too.
    replies_.renew();
    if (const auto& spinner = host_.radarActivityIndicator()) {
        spinner->startAnimating();
    }
    auto queue = net::DownloadQueue::make();
    queue->setMaxConcurrentOperationCount(net::DownloadQueue::kDefaultMaxConcurrentDownloads);
    queue->setShouldCancelAllRequestsOnFailure(true);
    queue->setBodyCheck(loopFrameIsImage);
    queue->setRequestDidFinish(replies_.bind([this](net::HttpRequest& request) { requestFinished(request); }));
    queue->setRequestDidFail(replies_.bind([this](net::HttpRequest& request) { requestFailed(request); }));
    queue->setQueueDidFinish(replies_.bind([this](net::DownloadQueue& done) { queueFinished(done); }));
    queue_ = queue;
    frames_.clear();

    // The host must have its map by now, since the map's centre, zoom and size go into each
    // request.
    const auto& map = host_.map();
    const maps::Coordinate center = map->centerCoordinate();
    const double zoom =
        static_cast<double>(MapSearchViewController::zoomScaleToZoomLevelFractional(map->zoomScale())) - 1;
    const gfx::Rect frame = map->frame();
    const std::string base =
        loopRadarHost() + (satellite ? "/krengine/rest/satellite" : "/krengine/rest/radar");
    const std::string product = satellite ? "" : "&product=N0Q";
    // Seconds between frames. Satellite reaches back 13 * 900 = 11700 s (3 h 15 min), radar 13 *
    // 600 = 7800 s (2 h 10 min), and the newest frame is one step old.
    const double step = satellite ? 900 : 600;
    const auto defaults = host_.settings();
    // Counts down so that frames_ runs from the oldest file to the newest, the order in which the
    // player gets them.
    for (int number = kFrameCount; number >= 1; --number) {
        const double frameTime = fnd::Clock::now() - number * step;
        // Frame 1 is the newest. Its time is stored as soon as it is asked for, whether or not its
        // download succeeds.
        if (number == 1) {
            defaults->setObject("radarTime", fnd::Value(frameTime));
            defaults->synchronize();
        }
        const std::string url = fnd::UrlEscape::escapeQueryString(
            fnd::format("%@/getMap?center_lat=%f&center_lon=%f&zoom=%f%@&width=%d&height=%d", base,
                        center.latitude, center.longitude, zoom, product, static_cast<int>(frame.width()),
                        static_cast<int>(frame.height())) +
            fnd::format("&date=%@", utcFrameTime(frameTime)));
        auto request = net::HttpRequest::make(url);
        request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
        request->setDownloadCache(nullptr);
        request->setMaximumResponseBytes(net::ReplyLimits::kImage);
        // The path is listed before the outcome is known, so frames_ names thirteen files even if
        // some never arrive.
        frames_.push_back(loopFramePath(number));
        queue->addRequest(request, loopFramePath(number));
    }
    queue->go();
}

// Called by each queue handler; the queue is let go once it has no requests left.
void MapRadarLoopLayer::releaseFinishedQueue() {
    if (queue_ && queue_->requestsCount() == 0) {
        queue_.reset();
    }
}

void MapRadarLoopLayer::requestFinished([[maybe_unused]] net::HttpRequest& request) {
    releaseFinishedQueue();
}

void MapRadarLoopLayer::requestFailed([[maybe_unused]] net::HttpRequest& request) {
    releaseFinishedQueue();
}

void MapRadarLoopLayer::queueFinished([[maybe_unused]] net::DownloadQueue& queue) {
    releaseFinishedQueue();
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "AnimatedRadarFinishedLoading");
    if (const auto& map = host_.map()) {
        startPlayer(map->bounds());
    }
    // Stopped here as well, because stop touches the spinner only while queue_ is held and the
    // queue may already be gone.
    if (const auto& spinner = host_.radarActivityIndicator()) {
        spinner->stopAnimating();
    }
}

void MapRadarLoopLayer::startPlayer(const gfx::Rect& rect) {
    // Takes away an earlier player and its observer, so that two never lie on the map. frames_
    // survives this and is read below.
    stop();
    auto player = ImageAnimatorViewController::initWithFrame(rect);
    player_ = player;
    player->setMode(host_.mode() == MapSearchViewController::kModeSatellite ? 1 : 0);
    player->setAnimationURLs(ImageAnimatorViewController::arrayWithResourcePrefixedURLs(frames_));
    player->setAnimationFrameDuration(kLoopFrameDuration);
    player->setAnimationRepeatCount(kLoopRepeatCount);
    player->loadView();
    // It lies over the whole map, however the map's size changes.
    player->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    if (const auto& map = host_.map()) {
        map->addSubview(player);
    }
    // The observation ends with the player (stop) or with the layer.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ImageAnimatorViewController::kDidStopNotification,
        [this](const fnd::Notification& notification) { playerDidStop(notification); }, player);
    // A loop whose frames failed to load has nothing to play: started, it
    // would only end and start again at every tick.
    const auto autoRadar = KRAPI::sharedKRAPI()->settingsValueForKey("auto_radar");
    // If the setting is missing or not "1", the player is still put over the map but stays at
    // rest.
    if (autoRadar && fnd::textValue(*autoRadar) == "1" && player->animationNumFrames() > 0) {
        player->startAnimating();
    }
    player->setCurrentRadarTimeLabel();
}

// Also cancels frames still downloading: a loop the screen has left must not
// put a player over the map when its downloads end.
void MapRadarLoopLayer::stop() {
    replies_.renew();
    if (queue_) {
        queue_->cancelAllOperations();
        queue_.reset();
        if (const auto& spinner = host_.radarActivityIndicator()) {
            spinner->stopAnimating();
        }
    }
    if (!player_) {
        return;
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Unsubscribed before stopAnimating, so that ending the animation here does not come back
    // through playerDidStop.
    center.removeObserver(this, ImageAnimatorViewController::kDidStopNotification);
    // The local pointer keeps the player alive through the last calls, while player_ is already
    // empty for anything that calls back into this layer.
    auto player = std::move(player_);
    player_.reset();
    player->stopAnimating();
    player->removeFromSuperview();
}

// A loop that startPlayer set up has a large repeat count, so a mere pause leaves the player on
// the map. Only a count of 0 removes it.
void MapRadarLoopLayer::playerDidStop([[maybe_unused]] const fnd::Notification& notification) {
    if (player_ && player_->animationRepeatCount() == 0) {
        stop();
    }
}
