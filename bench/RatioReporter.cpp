#include "bench/RatioReporter.h"

#include <cstdio>
#include <utility>

namespace bench {

RatioReporter::RatioReporter(Figure baseline, Figure measured, double targetRatio)
    : baseline_(std::move(baseline)), measured_(std::move(measured)), targetRatio_(targetRatio) {}

int RatioReporter::runMain(int argc, char** argv, const std::function<bool()>& inputsAreSound) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !inputsAreSound()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
    return 0;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            secondsPerIteration_[run.run_name.function_name] =
                run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    const auto baseline = secondsPerIteration_.find(baseline_.benchmark);
    const auto measured = secondsPerIteration_.find(measured_.benchmark);
    if (baseline == secondsPerIteration_.end() || measured == secondsPerIteration_.end() ||
        baseline->second <= 0) {
        return;
    }
    std::printf("%s %.3f ms, %s %.3f ms: %.2f times the %s (target at most %g)\n", baseline_.label.c_str(),
                baseline->second * 1e3, measured_.label.c_str(), measured->second * 1e3,
                measured->second / baseline->second, baseline_.label.c_str(), targetRatio_);
}

} // namespace bench
