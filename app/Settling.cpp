#include "app/Settling.h"

#include <chrono>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/net/CurlTransfer.h"
#include "platform/ui/Animator.h"
#include "platform/web/WebView.h"

namespace host {

namespace {

// How far the virtual clock moves at a time while delayed work is ahead.
constexpr double kVirtualSettleStep = 0.1;
// How long the loop waits for work from other threads between checks.
constexpr double kSettleRecheckSeconds = 0.02;

bool workersBusy() {
    return net::CurlTransfer::transfersInFlight() > 0 || maps::TileWorkQueue::shared().pendingCount() > 0 ||
           web::WebView::anyPageInProgress();
}

} // namespace

bool Settling::isSettled() {
    return !workersBusy() && !ui::Animator::shared().isAnimating() &&
           !fnd::MainLoop::main().hasWorkDueWithin(kHorizonSeconds);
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
