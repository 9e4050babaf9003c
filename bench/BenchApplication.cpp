/*
 * Brings the application up inside a benchmark process and takes it down again. prepareProcess
 * comes first, because launching relies on the bound main loop, the virtual clock and the server
 * address it sets; the server it returns has to stay alive as long as the application uses it.
 * launch then turns the main loop by hand until start-up is complete, and the destructor ends the
 * application. The application object, main loop, clock and configuration are shared by the whole
 * process, so instances must not overlap.
 */
#include "bench/BenchApplication.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "app/Host.h"
#include "app/Settling.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/AnalyticsService.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/ServiceCatalog.h"
#include "tools/standin-server/SessionService.h"

namespace velmora::bench {

namespace {

// Virtual seconds per advance. Small steps let the launch conditions be checked in between: 3
// seconds of delayed work take about 30 advances.
constexpr double kIdleStep = 0.1;

bool tokenStored() {
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    return token && token->is_string() && !token->get_ref<const std::string&>().empty();
}

// Runs the main loop, moving the virtual clock on while nothing is due,
// until the launch has a token, the splash is gone and nothing runs.
bool runUntilLaunched(const AppDelegate& app) {
    auto& loop = fnd::MainLoop::main();
    // The limit is in real time, since the virtual clock moves only when it is advanced and could
    // not end a launch that hangs.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(BenchApplication::kLaunchLimitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        loop.runPending();
        if (tokenStored() && !app.startupImageView() && host::Settling::isSettled()) {
            return true;
        }
        // The clock moves only when no work is due now and something is still under way. Once
        // settled, it stays put even if the token is missing or the splash still shows, and the
        // loop goes on checking until the deadline.
        if (!loop.hasWorkDueWithin(0) && !host::Settling::isSettled()) {
            loop.advance(kIdleStep);
        }
        loop.pumpUntil([] { return false; }, 0.002);
    }
    return false;
}

} // namespace

std::unique_ptr<standin::Server> BenchApplication::prepareProcess() {
    host::Host::returnFreedMemoryToTheSystem();
    fnd::MainLoop::main().bindToCurrentThread();
    fnd::Clock::useVirtualTime(fnd::Clock::now());
    standin::Server::Options options;
    // A long run would keep every request it answers.
    options.recordedRequestLimit = 0;
    auto server = std::make_unique<standin::Server>(options);
    standin::ServiceCatalog::installAll(*server, standin::DataSet());
    server->service<standin::SessionService>()->setAcceptedApiKey(fnd::AppConfig::apiKey());
    // Nor should it keep the analytics batches that the screens post, which
    // the benchmarks would count as the application's memory.
    server->service<standin::AnalyticsService>()->setBatchLimit(0);
    // The address is set only after a successful start. On failure the main loop stays bound and
    // the clock virtual.
    if (!server->start()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return nullptr;
    }
    fnd::AppConfig::setServerBaseAddress(server->baseAddress());
    return server;
}

std::unique_ptr<BenchApplication> BenchApplication::launch(const std::filesystem::path& home) {
    // Deletes everything under home, so it must not hold anything worth keeping. A failed removal
    // throws.
    std::filesystem::remove_all(home);
    fnd::AppDirectories::setHome(home);
    auto& application = ui::Application::shared();
    application.resetForTests();
    auto app = AppDelegate::make();
    app->install();
    application.setDelegate(app);
    // Wrapped before launching, so that a failed or timed-out launch also runs the destructor and
    // leaves no delegate set. The private constructor rules out make_unique.
    std::unique_ptr<BenchApplication> launched(new BenchApplication(app));
    if (!application.launch() || !runUntilLaunched(*app)) {
        return nullptr;
    }
    return launched;
}

BenchApplication::~BenchApplication() {
    auto& application = ui::Application::shared();
    application.terminate();
    // Work queued by terminate runs while the delegate is still set. The second pass, after the
    // delegate and app_ are let go, runs whatever their release queued.
    fnd::MainLoop::main().runPending();
    application.setDelegate(nullptr);
    app_.reset();
    fnd::MainLoop::main().runPending();
}

std::shared_ptr<gfx::Image> BenchApplication::renderFrame() const {
    // Null when there is no window to draw, so callers must check the image.
    const auto window = app_ ? app_->window() : nullptr;
    return window ? ui::Renderer(fnd::Device::scale()).render(*window) : nullptr;
}

} // namespace velmora::bench
