#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace web {

// The name and parent of a running process, as /proc/PID/stat gives them.
struct ProcessStatus {
    std::string name;
    long parent = 0;

    // None once the process has ended or when the line cannot be read.
    static std::optional<ProcessStatus> of(const std::filesystem::path& process);
    static std::optional<ProcessStatus> of(int pid);
};

} // namespace web
