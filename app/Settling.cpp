#include "app/Settling.h"

#include <chrono>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/MapView.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/net/CurlTransfer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace host {

namespace {

// How far the virtual clock moves at a time while delayed work is ahead.
constexpr double kVirtualSettleStep = 0.1;
// How long the loop waits for work from other threads between checks.
constexpr double kSettleRecheckSeconds = 0.02;

bool workersBusy() {
    return net::CurlTransfer::transfersInFlight() > 0 || maps::TileWorkQueue::shared().pendingCount() > 0 ||
           fnd::MainLoop::main().workInFlight() > 0 || web::WebView::anyPageInProgress();
}

void collectShownMaps(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<maps::MapView>>& found) {
    if (view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    if (auto map = std::dynamic_pointer_cast<maps::MapView>(view)) {
        found.push_back(std::move(map));
        return;
    }
    for (const auto& subview : view->subviews()) {
        collectShownMaps(subview, found);
    }
}

// Whether every map the screen shows has drawn its base and overlay tiles.
// A map asks for its tiles only when it is drawn, and a headless run draws
// only for a screenshot: asking here gets them drawn before one is taken.
bool shownMapsDrawn() {
    const auto window = ui::Application::shared().keyWindow();
    if (!window) {
        return true;
    }
    std::vector<std::shared_ptr<maps::MapView>> shown;
    collectShownMaps(window, shown);
    bool drawn = true;
    for (const auto& map : shown) {
        // Every map asks, even after one that is not ready.
        drawn = map->visibleTilesReady() && drawn;
    }
    return drawn;
}

} // namespace

bool Settling::isSettled() {
    return !workersBusy() && !ui::Animator::shared().isAnimating() &&
           !fnd::MainLoop::main().hasWorkDueWithin(kHorizonSeconds) && shownMapsDrawn();
}

bool Settling::waitUntilSettled(double limitSeconds, const std::function<bool()>& stop) {
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(limitSeconds);
    std::optional<SteadyClock::time_point> settledSince;
    auto& loop = fnd::MainLoop::main();
    for (;;) {
        loop.runPending();
        if (stop && stop()) {
            return false;
        }
        const auto now = SteadyClock::now();
        if (isSettled()) {
            if (!settledSince) {
                settledSince = now;
            } else if (now - *settledSince >= std::chrono::duration<double>(kQuietSeconds)) {
                return true;
            }
        } else {
            settledSince.reset();
            if (fnd::Clock::isVirtual() && !workersBusy() && !loop.hasWorkDueWithin(0)) {
                loop.advance(kVirtualSettleStep);
            }
        }
        if (now >= deadline) {
            return false;
        }
        loop.pumpUntil([] { return false; }, kSettleRecheckSeconds);
    }
}

} // namespace host
