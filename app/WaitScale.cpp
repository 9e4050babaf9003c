/*
 * Works out the factor that stretches a run's time limits: the environment variable's number where
 * it is valid, else one computed from load, usable cores and the sanitizer build. Nothing is
 * cached, so two calls may differ as the load changes. Measuring stays apart from the arithmetic,
 * which takes any Machine it is given.
 */
#include "app/WaitScale.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

namespace host {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_HOST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VELMORA_HOST_SANITIZED)
#define VELMORA_HOST_SANITIZED 1
#endif

// Counts the cores in this process's affinity mask: pinned to 2 of 16, it gets 2. A failed query
// counts as one core, which yields the larger scale.
unsigned usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0) {
        return 1;
    }
    return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
}

double loadAverageNow() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : 0;
}

} // namespace

bool WaitScale::builtWithSanitizers() {
#ifdef VELMORA_HOST_SANITIZED
    return true;
#else
    return false;
#endif
}

WaitScale::Machine WaitScale::thisMachine() {
    return {.cores = usableCores(), .loadAverage = loadAverageNow(), .sanitized = builtWithSanitizers()};
}

double WaitScale::forMachine(const Machine& machine) {
    // Load 8 on 4 cores is 2 tasks per core, so 3 * 2 = 6; with sanitizers 12, cut to 10. Load 1
    // on 4 cores gives 0.25, raised to 1, so the scale stays 3.
    const double tasksPerCore = machine.loadAverage / std::max(machine.cores, 1U);
    const double scale = kMachineBase * std::max(tasksPerCore, 1.0) * (machine.sanitized ? 2 : 1);
    return std::min(scale, kMaximum);
}

std::optional<double> WaitScale::parse(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "3x". The range test is negated so that NaN,
    // which from_chars accepts and which fails both comparisons, is refused as well.
    if (error != std::errc() || end != text.data() + text.size() || !(value >= kMinimum && value <= kMaximum)) {
        return std::nullopt;
    }
    return value;
}

double WaitScale::forRun(const char* given, const Machine& machine) {
    // Unset and empty both fall through silently; only text that is no valid scale gets the
    // message.
    if (given && *given) {
        if (const auto scale = parse(given)) {
            return *scale;
        }
        std::cerr << "velmora: " << kEnvironmentVariable << " holds no scale from " << kMinimum << " to "
                  << kMaximum << "; the machine's applies\n";
    }
    return forMachine(machine);
}

double WaitScale::forThisRun() {
    return forRun(std::getenv(kEnvironmentVariable), thisMachine());
}

double WaitScale::slowdownForThisRun() {
    // A scale of 6 gives 2; a given scale of 1 would give a third and is raised to 1.
    return std::max(forThisRun() / kMachineBase, 1.0);
}

} // namespace host
