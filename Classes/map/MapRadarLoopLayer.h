#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ReplyScope.h"

namespace fnd {
struct Notification;
} // namespace fnd
namespace gfx {
struct Rect;
} // namespace gfx
namespace net {
class DownloadQueue;
class HttpRequest;
} // namespace net
class ImageAnimatorViewController;
class MapLayerHost;

// The radar and satellite loop: thirteen frames of the visible map loaded
// side by side, then played over the map. A new loop, a stop or a change of
// mode cancels the frames still downloading, so that a loop the screen has
// left never puts a player over the map.
//
// Main thread only.
class MapRadarLoopLayer {
public:
    static constexpr int kFrameCount = 13;

    explicit MapRadarLoopLayer(MapLayerHost& host);
    ~MapRadarLoopLayer();
    MapRadarLoopLayer(const MapRadarLoopLayer&) = delete;
    MapRadarLoopLayer& operator=(const MapRadarLoopLayer&) = delete;

    // The frame time's text as the loop's server reads it.
    static std::string utcFrameTime(double date);

    void loadFrames(bool satellite);
    void startPlayer(const gfx::Rect& rect);
    void stop();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void queueFinished(net::DownloadQueue& queue);
    void playerDidStop(const fnd::Notification& notification);

    const std::shared_ptr<ImageAnimatorViewController>& player() const { return player_; }
    const std::shared_ptr<net::DownloadQueue>& queue() const { return queue_; }
    // The frame files, oldest (13.png) first.
    const std::vector<std::filesystem::path>& frames() const { return frames_; }

private:
    void releaseFinishedQueue();

    MapLayerHost& host_;
    fnd::ReplyScope replies_;
    std::shared_ptr<ImageAnimatorViewController> player_;
    std::shared_ptr<net::DownloadQueue> queue_;
    std::vector<std::filesystem::path> frames_;
};
