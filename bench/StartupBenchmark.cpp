// Start-up: from a cold launch of the application (a fresh data home, the
// delegate's whole launch sequence, the start-up thread, a new session token
// from the stand-in server on loopback, the splash faded) to the first
// rendered frame of the centre screen, headless at phone size and scale 2,
// against rendering that same frame alone, in the same run. The target: the
// start-up adds at most 300 ms to the frame.
//
// The clock is virtual, as in the host's scripts: the launch's fixed pause
// and the splash's fade cost no waiting, the work around them is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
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
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/ServiceCatalog.h"
#include "tools/standin-server/SessionService.h"

namespace {

constexpr double kLaunchLimitSeconds = 30;
constexpr double kIdleStep = 0.1;

std::filesystem::path startupBenchRoot() {
    return std::filesystem::temp_directory_path() / "velmora-startup-benchmark";
}

bool startupTokenStored() {
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    return token && token->is_string() && !token->get_ref<const std::string&>().empty();
}

// Runs the main loop, moving the virtual clock on while nothing is due,
// until the launch has a token, the splash is gone and nothing runs.
bool runUntilLaunched(const AppDelegate& app) {
    auto& loop = fnd::MainLoop::main();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kLaunchLimitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        loop.runPending();
        if (startupTokenStored() && !app.startupImageView() && host::Settling::isSettled()) {
            return true;
        }
        if (!loop.hasWorkDueWithin(0) && !host::Settling::isSettled()) {
            loop.advance(kIdleStep);
        }
        loop.pumpUntil([] { return false; }, 0.002);
    }
    return false;
}

struct LaunchedApplication {
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<gfx::Image> frame;
};

LaunchedApplication launchColdAndRender(int run) {
    const auto home = startupBenchRoot() / ("home-" + std::to_string(run));
    std::filesystem::remove_all(home);
    fnd::AppDirectories::setHome(home);
    auto& application = ui::Application::shared();
    application.resetForTests();
    auto app = AppDelegate::make();
    app->install();
    application.setDelegate(app);
    LaunchedApplication launched;
    if (!application.launch() || !runUntilLaunched(*app)) {
        return launched;
    }
    const auto window = app->window();
    launched.frame = window ? ui::Renderer(fnd::Device::scale()).render(*window) : nullptr;
    launched.app = std::move(app);
    return launched;
}

void endApplication(LaunchedApplication& launched) {
    auto& application = ui::Application::shared();
    application.terminate();
    fnd::MainLoop::main().runPending();
    application.setDelegate(nullptr);
    launched.app.reset();
    fnd::MainLoop::main().runPending();
}

void ColdStartToFirstFrame(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto launched = launchColdAndRender(run++);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!launched.frame) {
            state.SkipWithError("the launch did not reach a rendered frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        state.PauseTiming();
        endApplication(launched);
        state.ResumeTiming();
    }
}

void RenderTheSameFrame(benchmark::State& state) {
    auto launched = launchColdAndRender(1000);
    if (!launched.frame) {
        state.SkipWithError("the launch did not reach a rendered frame");
        return;
    }
    const auto window = launched.app->window();
    const ui::Renderer renderer(fnd::Device::scale());
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto frame = renderer.render(*window);
        benchmark::DoNotOptimize(frame);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    endApplication(launched);
}

BENCHMARK(ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RenderTheSameFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    fnd::MainLoop::main().bindToCurrentThread();
    fnd::Clock::useVirtualTime(fnd::Clock::now());
    standin::Server server;
    standin::ServiceCatalog::installAll(server, standin::DataSet());
    server.service<standin::SessionService>()->setAcceptedApiKey(fnd::AppConfig::apiKey());
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    fnd::AppConfig::setServerBaseAddress(server.baseAddress());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();
    std::error_code ignored;
    std::filesystem::remove_all(startupBenchRoot(), ignored);
    return 0;
}
