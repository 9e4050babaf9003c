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
#include <filesystem>
#include <memory>

#include "Classes/shell/AppDelegate.h"
#include "bench/BenchApplication.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Server.h"

namespace {

using velmora::bench::BenchApplication;

std::filesystem::path startupBenchRoot() {
    return std::filesystem::temp_directory_path() / "velmora-startup-benchmark";
}

void ColdStartToFirstFrame(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto launched = BenchApplication::launch(startupBenchRoot() / ("home-" + std::to_string(run++)));
        const auto frame = launched ? launched->renderFrame() : nullptr;
        const auto took = std::chrono::steady_clock::now() - started;
        if (!frame) {
            state.SkipWithError("the launch did not reach a rendered frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        state.PauseTiming();
        launched.reset();
        state.ResumeTiming();
    }
}

void RenderTheSameFrame(benchmark::State& state) {
    auto launched = BenchApplication::launch(startupBenchRoot() / "home-1000");
    if (!launched || !launched->renderFrame()) {
        state.SkipWithError("the launch did not reach a rendered frame");
        return;
    }
    const auto window = launched->app()->window();
    const ui::Renderer renderer(fnd::Device::scale());
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto frame = renderer.render(*window);
        benchmark::DoNotOptimize(frame);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}

BENCHMARK(ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RenderTheSameFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto server = BenchApplication::prepareProcess();
    if (!server) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server->stop();
    std::error_code ignored;
    std::filesystem::remove_all(startupBenchRoot(), ignored);
    return 0;
}
