#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The usual console table, followed by how many times the baseline's time
// per iteration the measured benchmark takes, against the target ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A benchmark's registered name and how the closing line calls it.
    struct Figure {
        std::string benchmark;
        std::string label;
    };

    // One measured benchmark against its baseline.
    struct Comparison {
        Figure baseline;
        Figure measured;
        double targetRatio;
    };

    RatioReporter(Figure baseline, Figure measured, double targetRatio);
    // A closing line for each comparison, in order.
    explicit RatioReporter(std::vector<Comparison> comparisons);

    // The body of a benchmark program's main(): runs what the command line
    // selects, but only when `inputsAreSound` holds, as a ratio of unsound
    // inputs means nothing. Returns the exit status.
    int runMain(int argc, char** argv, const std::function<bool()>& inputsAreSound);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Comparison> comparisons_;
    std::map<std::string, double> secondsPerIteration_;
};

} // namespace bench
