/*
 * Runs the selected benchmarks with itself as the display reporter. The library passes finished
 * runs to ReportRuns(), which notes seconds per iteration by function name, and Finalize() turns
 * those notes into ratio lines below the table.
 */
#include "bench/RatioReporter.h"

#include <cstdio>
#include <utility>

namespace bench {

RatioReporter::RatioReporter(Figure baseline, Figure measured, double targetRatio)
    : RatioReporter(std::vector<Comparison>{{std::move(baseline), std::move(measured), targetRatio}}) {}

RatioReporter::RatioReporter(std::vector<Comparison> comparisons) : comparisons_(std::move(comparisons)) {}

int RatioReporter::runMain(int argc, char** argv, const std::function<bool()>& inputsAreSound) {
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program before the input check is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !inputsAreSound()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
    return 0;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregates such as a mean are left out, so they cannot overwrite a measured time. With
        // repetitions the last one counts.
        if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            secondsPerIteration_[run.run_name.function_name] =
                run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const auto& comparison : comparisons_) {
        const auto baseline = secondsPerIteration_.find(comparison.baseline.benchmark);
        const auto measured = secondsPerIteration_.find(comparison.measured.benchmark);
        // A side left out by the command line filter has no time, so its comparison is skipped, as
        // is a zero baseline, which cannot be divided by.
        if (baseline == secondsPerIteration_.end() || measured == secondsPerIteration_.end() ||
            baseline->second <= 0) {
            continue;
        }
        std::printf("%s %.3f ms, %s %.3f ms: %.2f times the %s (target at most %g)\n",
                    comparison.baseline.label.c_str(), baseline->second * 1e3,
                    comparison.measured.label.c_str(), measured->second * 1e3,
                    measured->second / baseline->second, comparison.baseline.label.c_str(),
                    comparison.targetRatio);
    }
}

} // namespace bench
