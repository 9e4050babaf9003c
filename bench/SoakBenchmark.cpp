// Memory over a long session: the application launched once against the
// stand-in, then the main screens walked again and again by the steps of
// data/soak-walk.script, the way the host runs its scripts. Each iteration is
// one walk; the counters give resident memory and the heap in use after the
// first walk and after the last, and their growth per walk in between. A
// session that keeps nothing it should let go of stays flat after its caches
// have filled.
//
//   build/plain/bench/soak_benchmark                      # 40 walks
//   VELMORA_SOAK_WALKS=2000 build/plain/bench/soak_benchmark
//   VELMORA_SOAK_EXIT_AFTER_WALKS=1 heaptrack build/plain/bench/soak_benchmark
//
// The last form ends the process right after the last walk, before anything
// is torn down, so that a heap profiler reports all the session still holds
// as leaked: comparing two walk counts by allocation site shows what grows.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptParser.h"
#include "app/ScriptRunner.h"
#include "bench/BenchApplication.h"
#include "tools/standin-server/GraphService.h"
#include "tools/standin-server/ImageryService.h"
#include "tools/standin-server/MapService.h"
#include "tools/standin-server/Server.h"

namespace {

using velmora::bench::BenchApplication;

constexpr int kDefaultWalks = 40;
constexpr const char* kWalkMarker = "# walk";
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
// The stand-in runs in this process, so its memory is counted with the
// application's. Its pictures of the weather are drawn anew for each report
// period, and every walk moves the clock on: with the stand-in's own limit
// its caches would grow for thousands of walks and pass for the
// application's growth. A small limit fills in the first walks and then
// stays full: a quarter megabyte holds a few graphs or tiles.
constexpr std::size_t kStandInPictureCacheBytes = 256 * 1024;

// One folder per run: soaks run side by side (a plain one and one under a
// heap profiler) would otherwise clear each other's home.
std::filesystem::path soakBenchRoot() {
    return std::filesystem::temp_directory_path() / ("velmora-soak-benchmark-" + std::to_string(::getpid()));
}

// What the program's allocations hold, apart from what the allocator keeps
// for later: growth here is memory the application keeps.
double heapInUseMegabytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / kBytesPerMegabyte;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kBytesPerMegabyte;
}

bool exitRightAfterWalks() {
    const char* text = std::getenv("VELMORA_SOAK_EXIT_AFTER_WALKS");
    return text && std::string(text) == "1";
}

int walksWanted() {
    const char* text = std::getenv("VELMORA_SOAK_WALKS");
    const int walks = text ? std::atoi(text) : kDefaultWalks;
    return walks > 1 ? walks : kDefaultWalks;
}

// The lines of the script before the line "# walk" set the application up
// once; the lines after it are one walk.
struct SoakScript {
    std::vector<host::ScriptStep> setUp;
    std::vector<host::ScriptStep> walk;
};

std::optional<SoakScript> readSoakScript() {
    std::ifstream file(VELMORA_SOAK_SCRIPT);
    std::string setUpText;
    std::string walkText;
    bool inWalk = false;
    for (std::string line; std::getline(file, line);) {
        if (line == kWalkMarker) {
            inWalk = true;
        }
        (inWalk ? walkText : setUpText) += line + "\n";
    }
    const auto setUp = host::ScriptParser::parse(setUpText);
    const auto walk = host::ScriptParser::parse(walkText);
    if (!inWalk || !setUp.ok() || !walk.ok() || walk.steps.empty()) {
        std::fprintf(stderr, "%s: no set-up and walk that can be run\n", VELMORA_SOAK_SCRIPT);
        return std::nullopt;
    }
    return SoakScript{setUp.steps, walk.steps};
}

struct Sample {
    double resident = 0;
    double heap = 0;
};

void WalkTheMainScreens(benchmark::State& state) {
    const auto script = readSoakScript();
    auto launched = script ? BenchApplication::launch(soakBenchRoot() / "home") : nullptr;
    host::ScriptRunner runner(host::ScriptRunner::Settings{});
    if (!launched || !runner.run(script->setUp)) {
        state.SkipWithError(("the application did not get to its first walk: " + runner.failure()).c_str());
        return;
    }
    Sample first;
    Sample last;
    int walks = 0;
    for (auto _ : state) {
        if (!runner.run(script->walk)) {
            state.SkipWithError(("a walk failed: " + runner.failure()).c_str());
            break;
        }
        last = Sample{residentMegabytes(), heapInUseMegabytes()};
        // Where memory levels off shows only walk by walk.
        std::fprintf(stderr, "soak walk %d: rss %.1f MB, heap %.2f MB\n", walks + 1, last.resident, last.heap);
        if (++walks == 1) {
            first = last;
        }
    }
    if (exitRightAfterWalks()) {
        std::error_code ignored;
        std::filesystem::remove_all(soakBenchRoot(), ignored);
        std::fflush(nullptr);
        ::_exit(0);
    }
    const double laterWalks = walks > 1 ? walks - 1 : 1;
    state.counters["rss_first_MB"] = first.resident;
    state.counters["rss_last_MB"] = last.resident;
    state.counters["rss_growth_per_walk_KB"] = (last.resident - first.resident) * 1024.0 / laterWalks;
    state.counters["heap_first_MB"] = first.heap;
    state.counters["heap_last_MB"] = last.heap;
    state.counters["heap_growth_per_walk_KB"] = (last.heap - first.heap) * 1024.0 / laterWalks;
}

void keepTheStandInsPicturesSmall(standin::Server& server) {
    server.service<standin::GraphService>()->cache().setLimitBytes(kStandInPictureCacheBytes);
    server.service<standin::MapService>()->cache().setLimitBytes(kStandInPictureCacheBytes);
    server.service<standin::ImageryService>()->cache().setLimitBytes(kStandInPictureCacheBytes);
}

} // namespace

int main(int argc, char** argv) {
    const auto server = BenchApplication::prepareProcess();
    if (!server) {
        return 1;
    }
    keepTheStandInsPicturesSmall(*server);
    benchmark::RegisterBenchmark("WalkTheMainScreens", WalkTheMainScreens)
        ->Iterations(walksWanted())
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server->stop();
    std::error_code ignored;
    std::filesystem::remove_all(soakBenchRoot(), ignored);
    return 0;
}
