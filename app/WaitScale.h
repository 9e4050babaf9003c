#pragma once

#include <optional>
#include <string_view>

namespace host {

// How many times its written limit a script's wait or settle may take. A
// limit detects a hang and never measures speed: on a slow machine, or one
// whose cores other work shares, a step that would pass must not run out of
// time first, and a limit costs nothing while the step passes.
class WaitScale {
public:
    // For a run that names no scale: $VELMORA_WAIT_SCALE where it holds one,
    // else the machine's, from the cores this process may use and the load
    // average now (with a line on standard error when the variable holds no
    // scale).
    static double forThisRun();
    // kMachineBase times the runnable tasks per core (the load average over
    // the cores) where they are more than one, twice that in a build with
    // the sanitizers (their checks slow every step down), at most kMaximum.
    static double forMachine(unsigned cores, double loadAverage, bool sanitized);
    // A scale written as a number from kMinimum to kMaximum.
    static std::optional<double> parse(std::string_view text);
    // Whether this program was built with the address sanitizer.
    static bool builtWithSanitizers();

    static constexpr double kMinimum = 1;
    static constexpr double kMaximum = 30;
    // On an idle machine: room for one several times slower.
    static constexpr double kMachineBase = 3;
    static constexpr const char* kEnvironmentVariable = "VELMORA_WAIT_SCALE";
};

} // namespace host
