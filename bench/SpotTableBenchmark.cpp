// Reading a map box's spot table of 5,000 rows into spots and readings,
// parse included, against parsing the same bytes with the JSON library
// alone, in the same run. The target is at most three times the bare parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "bench/RatioReporter.h"

namespace {

constexpr const char* kBareParse = "BareParse";
constexpr const char* kParseAndReadSpots = "ParseAndReadSpots";

// VELMORA_SPOT_TABLE names another reply to read.
std::filesystem::path fixturePath() {
    if (const char* path = std::getenv("VELMORA_SPOT_TABLE")) {
        return path;
    }
    return std::filesystem::path(VELMORA_BENCH_DATA_DIR) / "zoomlevel-5000.json";
}

const std::string& replyBytes() {
    static const std::string bytes = [] {
        std::ifstream file(fixturePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BareParse(benchmark::State& state) {
    const std::string& bytes = replyBytes();
    for (auto _ : state) {
        auto reply = nlohmann::json::parse(bytes);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ParseAndReadSpots(benchmark::State& state) {
    const std::string& bytes = replyBytes();
    std::size_t spots = 0;
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(bytes);
        auto list = KRAPISpotRequest::spotsFromReply(reply, true);
        spots = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["spots"] = static_cast<double>(spots);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndReadSpots)->Unit(benchmark::kMillisecond);

// A clean table makes no reports; one report per row would measure the
// reporter, not the reader.
bool fixtureReadsCleanly() {
    if (replyBytes().empty()) {
        std::fprintf(stderr, "cannot read %s\n", fixturePath().c_str());
        return false;
    }
    std::size_t reports = 0;
    DebugOutput::sharedDebug()->setReportObserver([&](const std::string&, const std::string&) { ++reports; });
    const auto spots = KRAPISpotRequest::spotsFromReply(nlohmann::json::parse(replyBytes()), true);
    DebugOutput::sharedDebug()->setReportObserver(nullptr);
    std::size_t observations = 0;
    for (const auto& spot : spots) {
        observations += spot->observation() ? 1 : 0;
    }
    std::printf("%zu spots, %zu with a reading, %zu reports\n", spots.size(), observations, reports);
    return reports == 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter({kBareParse, "bare parse"}, {kParseAndReadSpots, "parse and read"}, 3);
    return reporter.runMain(argc, argv, fixtureReadsCleanly);
}
