/*
 * Reads a process's name and parent from the first line of its stat file; a file that cannot be
 * opened leaves the line empty and gives none.
 */
#include "platform/web/ProcessStatus.h"

#include <cstdio>
#include <fstream>

namespace web {

std::optional<ProcessStatus> ProcessStatus::of(const std::filesystem::path& process) {
    std::ifstream stat(process / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const auto open = line.find('(');
    // The last bracket ends the name: "12 (a) b) S 1" gives "a) b" with parent 1.
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    char state = 0;
    ProcessStatus status;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &status.parent) != 2) {
        return std::nullopt;
    }
    status.name = line.substr(open + 1, close - open - 1);
    return status;
}

std::optional<ProcessStatus> ProcessStatus::of(int pid) {
    return of(std::filesystem::path("/proc") / std::to_string(pid));
}

} // namespace web
