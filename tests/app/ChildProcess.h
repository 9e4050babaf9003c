#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// Another program run to its end, for tests of executables: its exit status
// and what it printed.
struct ChildProcess {
    // None when it could not be started or did not end within the limit
    // (it is then killed).
    std::optional<int> exitStatus;
    std::string output;
    std::string errors;

    static constexpr double kHangLimitSeconds = 600;

    // This process's environment without what a web engine started in it
    // set for its own helper processes (where the shader cache is), which
    // a program started from here would take for the user's choice.
    static std::vector<std::string> environmentOfThisProcess();

    // With `environment` ("NAME=value" entries) in place of
    // environmentOfThisProcess().
    // The limit catches a program that hangs: a whole launch on a busy
    // machine takes far less. It is written for an idle machine; a crowded
    // or sanitized run allows as many times more as it may be slower (see
    // host::WaitScale::slowdownForThisRun()), as the program's own waits do.
    static ChildProcess run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            double limitSeconds = kHangLimitSeconds,
                            const std::optional<std::vector<std::string>>& environment = std::nullopt);
};

} // namespace velmora::test
