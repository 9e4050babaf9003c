#pragma once

#include <optional>
#include <string_view>

namespace host {

// How many times its written limit a script's wait or settle may take. A
// limit detects a hang and never measures speed: on a slow machine, or one
// whose cores other work shares, a step that would pass must not run out of
// time first, and a limit costs nothing while the step passes. Its largest
// value bounds how long a step that never passes holds up a test run.
class WaitScale {
public:
    // What the machine's scale is read from.
    struct Machine {
        // The cores this process may run on.
        unsigned cores = 1;
        // Runnable tasks, averaged over the last minute.
        double loadAverage = 0;
        // Built with the sanitizers, whose checks slow every step down.
        bool sanitized = false;
    };

    // For a run that names no scale: $VELMORA_WAIT_SCALE where it holds one,
    // else this machine's now (with a line on standard error when the
    // variable holds no scale).
    static double forThisRun();
    // How many times slower than an idle machine this run may go: the scale
    // for this run over the one of an idle machine (kMachineBase), at least
    // 1. For limits written for an idle machine, such as the tests' own.
    static double slowdownForThisRun();
    // `given` (the variable's text, or null when unset) where it holds a
    // scale, else the machine's.
    static double forRun(const char* given, const Machine& machine);
    // kMachineBase times the runnable tasks per core where they are more than
    // one, twice that with the sanitizers, at most kMaximum.
    static double forMachine(const Machine& machine);
    // A scale written as a number from kMinimum to kMaximum.
    static std::optional<double> parse(std::string_view text);
    // Whether this program was built with the address sanitizer.
    static bool builtWithSanitizers();
    static Machine thisMachine();

    static constexpr double kMinimum = 1;
    // The longest written limit (60 s) times this is ten minutes.
    static constexpr double kMaximum = 10;
    // On an idle machine: room for one several times slower.
    static constexpr double kMachineBase = 3;
    static constexpr const char* kEnvironmentVariable = "VELMORA_WAIT_SCALE";
};

} // namespace host
