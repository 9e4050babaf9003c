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

    RatioReporter(Figure baseline, Figure measured, double targetRatio);

    // The body of a benchmark program's main(): runs what the command line
    // selects, but only when `inputsAreSound` holds, as a ratio of unsound
    // inputs means nothing. Returns the exit status.
    int runMain(int argc, char** argv, const std::function<bool()>& inputsAreSound);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    Figure baseline_;
    Figure measured_;
    double targetRatio_;
    std::map<std::string, double> secondsPerIteration_;
};

} // namespace bench
