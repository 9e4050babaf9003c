/*
 * Downloads a series of radar or satellite images around the map's centre and plays them as a loop
 * over the map. loadLoopFrames fills a queue that writes numbered files into the caches directory,
 * and when the queue reports its end radarQueueFinished passes the listed paths to a new player.
 * radarImageQueue_ stands for a load under way and animatorViewController_ for the player on the
 * map; stopRadarAnimator ends whichever exists. Both kinds of loop use the same file names, so old
 * downloads and files must go before new ones start.
 */
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Classes/map/ImageAnimatorViewController.h"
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

constexpr double kLoopFrameDuration = 0.25;
// In practice endless: even a single frame of 0.25 seconds would take 250,000 seconds, nearly
// three days, to use up the repeats.
constexpr std::int64_t kLoopRepeatCount = 1000000;

std::filesystem::path loopFramePath(int number) {
    return fnd::AppDirectories::caches() / fnd::format("%d.png", number);
}

// Given to the queue as its body check, so that a reply which does not decode as an image, such as
// an error page, does not count as a frame.
bool loopFrameIsImage(std::string_view body) {
    return gfx::Image::fromData(body) != nullptr;
}

// The radar host without its final "/", so that the service paths join it.
std::string loopRadarHost() {
    std::string host = fnd::AppConfig::tileHost();
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

} // namespace

std::string MapSearchViewController::getUTCFormateDate(double date) {
    // The pattern prints T and Z as plain letters, so the Z is true only because the formatter is
    // set to UTC; another zone would give wrong times without any sign of it.
    return fnd::DateFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'", fnd::TimeZone::utc()).format(date);
}

// The old downloads are cancelled before any old frame file goes, so that
// none of them can write a stale frame among the new ones.
void MapSearchViewController::loadLoopFrames(bool satellite) {
    if (radarImageQueue_) {
        radarImageQueue_->cancelAllOperations();
        radarImageQueue_.reset();
    }
    for (int number = 1; number <= kLoopFrameCount; ++number) {
        std::error_code ignored;
        // Errors are ignored because a missing file is normal here, for example before the first
        // loop.
        std::filesystem::remove(loopFramePath(number), ignored);
    }
    if (radarActivityIndicator_) {
        radarActivityIndicator_->startAnimating();
    }
    auto queue = net::DownloadQueue::make();
    queue->setMaxConcurrentOperationCount(net::DownloadQueue::kDefaultMaxConcurrentDownloads);
    queue->setShouldCancelAllRequestsOnFailure(true);
    queue->setBodyCheck(loopFrameIsImage);
    // The screen owns the queue and the queue owns these callbacks, so a strong pointer in them
    // would close a circle and keep both alive.
    const std::weak_ptr<MapSearchViewController> weak = self();
    queue->setRequestDidFinish([weak](net::HttpRequest& request) {
        if (auto screen = weak.lock()) {
            screen->radarRequestFinished(request);
        }
    });
    queue->setRequestDidFail([weak](net::HttpRequest& request) {
        if (auto screen = weak.lock()) {
            screen->radarRequestFailed(request);
        }
    });
    queue->setQueueDidFinish([weak](net::DownloadQueue& done) {
        if (auto screen = weak.lock()) {
            screen->radarQueueFinished(done);
        }
    });
    radarImageQueue_ = queue;
    radarImages_.clear();

    const maps::Coordinate center = mapView_->centerCoordinate();
    // The service is asked for one level less than the map shows, fractions included: a map at 9.5
    // requests 8.5.
    const double zoom = static_cast<double>(zoomScaleToZoomLevelFractional(mapView_->zoomScale())) - 1;
    const gfx::Rect frame = mapView_->frame();
    const std::string base =
        loopRadarHost() + (satellite ? "/krengine/rest/satellite" : "/krengine/rest/radar");
    const std::string product = satellite ? "" : "&product=N0Q";
    // Seconds between frames, 15 minutes for satellite and 10 for radar. Satellite frame 3 thus
    // lies 2700 seconds, or 45 minutes, back.
    const double step = satellite ? 900 : 600;
    const auto defaults = suite();
    // Counts down so that the oldest frame comes first and radarImages_ ends up in playing order.
    // The last one, number 1, is still one step old: ten minutes for radar.
    for (int number = kLoopFrameCount; number >= 1; --number) {
        const double frameTime = fnd::Clock::now() - number * step;
        // The time of the newest frame is kept in the settings, under the same key for both kinds
        // of loop.
        if (number == 1) {
            defaults->setObject("radarTime", fnd::Value(frameTime));
            defaults->synchronize();
        }
        const std::string url = fnd::UrlEscape::escapeQueryString(
            fnd::format("%@/getMap?center_lat=%f&center_lon=%f&zoom=%f%@&width=%d&height=%d", base,
                        center.latitude, center.longitude, zoom, product, static_cast<int>(frame.width()),
                        static_cast<int>(frame.height())) +
            fnd::format("&date=%@", getUTCFormateDate(frameTime)));
        auto request = net::HttpRequest::make(url);
        request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
        request->setDownloadCache(nullptr);
        request->setMaximumResponseBytes(net::ReplyLimits::kImage);
        // The path is listed before its file exists, so radarImages_ holds the frames expected,
        // not those that arrived.
        radarImages_.push_back(loopFramePath(number));
        queue->addRequest(request, loopFramePath(number));
    }
    queue->go();
}

void MapSearchViewController::radarRequestFinished([[maybe_unused]] net::HttpRequest& request) {
    // Lets go of the queue once no request is left, so that a set radarImageQueue_ keeps meaning a
    // load still under way.
    if (radarImageQueue_ && radarImageQueue_->requestsCount() == 0) {
        radarImageQueue_.reset();
    }
}

void MapSearchViewController::radarRequestFailed([[maybe_unused]] net::HttpRequest& request) {
    if (radarImageQueue_ && radarImageQueue_->requestsCount() == 0) {
        radarImageQueue_.reset();
    }
}

void MapSearchViewController::radarQueueFinished([[maybe_unused]] net::DownloadQueue& queue) {
    // Comes before startAnimator, which calls stopRadarAnimator; a finished queue still held there
    // would be cancelled as if it were running.
    if (radarImageQueue_ && radarImageQueue_->requestsCount() == 0) {
        radarImageQueue_.reset();
    }
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "AnimatedRadarFinishedLoading");
    startAnimator(mapView_->frame());
    if (radarActivityIndicator_) {
        radarActivityIndicator_->stopAnimating();
    }
}

void MapSearchViewController::startAnimator(const gfx::Rect& rect) {
    // Takes away any earlier player together with its observers, so that no two players lie over
    // the map.
    stopRadarAnimator();
    auto player = ImageAnimatorViewController::initWithFrame(rect);
    animatorViewController_ = player;
    player->setMode(mode_ == kModeSatellite ? 1 : 0);
    player->setAnimationURLs(ImageAnimatorViewController::arrayWithResourcePrefixedURLs(radarImages_));
    player->setAnimationFrameDuration(kLoopFrameDuration);
    player->setAnimationRepeatCount(kLoopRepeatCount);
    player->loadView();
    mapView_->addSubview(player);
    // The observers are in place before startAnimating below, or the player's first start
    // notification could pass unheard.
    auto& center = fnd::NotificationCenter::defaultCenter();
    const std::weak_ptr<MapSearchViewController> weak = self();
    center.addObserver(
        this, ImageAnimatorViewController::kDidStartNotification,
        [weak](const fnd::Notification& notification) {
            if (auto screen = weak.lock()) {
                screen->animationDidStartNotification(notification);
            }
        },
        player);
    center.addObserver(
        this, ImageAnimatorViewController::kDidStopNotification,
        [weak](const fnd::Notification& notification) {
            if (auto screen = weak.lock()) {
                screen->animationDidStopNotification(notification);
            }
        },
        player);
    // A loop whose frames failed to load has nothing to play: started, it
    // would only end and start again at every tick.
    const auto autoRadar = KRAPI::sharedKRAPI()->settingsValueForKey("auto_radar");
    // Only the text 1 starts the loop by itself. With another value, or none, the player still
    // stands over the map, at rest, and gets its time label.
    if (autoRadar && fnd::textValue(*autoRadar) == "1" && player->animationNumFrames() > 0) {
        player->startAnimating();
    }
    player->setCurrentRadarTimeLabel();
}

// Also cancels frames still downloading: a loop the screen has left must not
// put a player over the map when its downloads end.
void MapSearchViewController::stopRadarAnimator() {
    if (radarImageQueue_) {
        radarImageQueue_->cancelAllOperations();
        radarImageQueue_.reset();
        if (radarActivityIndicator_) {
            radarActivityIndicator_->stopAnimating();
        }
    }
    if (!animatorViewController_) {
        return;
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Observers go first: stopAnimating below may post a stop notification, which would otherwise
    // lead back into this method through animationDidStopNotification.
    center.removeObserver(this, ImageAnimatorViewController::kDidStartNotification);
    center.removeObserver(this, ImageAnimatorViewController::kDidStopNotification);
    // Moved into a local, so the member is already empty while the player is being taken down, yet
    // the player lives until the method ends.
    auto player = std::move(animatorViewController_);
    animatorViewController_.reset();
    player->stopAnimating();
    player->removeFromSuperview();
}

void MapSearchViewController::tearDownRadarLoop() {
    stopRadarAnimator();
}

void MapSearchViewController::animationDidStartNotification(
    [[maybe_unused]] const fnd::Notification& notification) {}

void MapSearchViewController::animationDidStopNotification(
    [[maybe_unused]] const fnd::Notification& notification) {
    // A stop with repeats still left keeps the player on the map, so it can be started again; only
    // a count of 0 removes it.
    if (animatorViewController_ && animatorViewController_->animationRepeatCount() == 0) {
        stopRadarAnimator();
    }
}
