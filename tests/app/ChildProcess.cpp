/*
 * Runs another program to its end and hands back its exit status and printed text. The child is
 * spawned with its output and error streams sent to files in a temporary folder, a helper thread
 * waits for it while the caller keeps the time limit, and the files are read only after it has
 * ended. Files instead of pipes mean that a child printing a lot never blocks on a reader.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string_view>

#include "app/WaitScale.h"
#include "platform/foundation/AtomicFile.h"
#include "support/TempHome.h"

extern char** environ;

namespace velmora::test {

std::vector<std::string> ChildProcess::environmentOfThisProcess() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        // The match is on the prefix: MESA_SHADER_CACHE_DIR=/x is dropped, while PATH=/bin stays.
        if (!std::string_view(*variable).starts_with("MESA_SHADER_CACHE_")) {
            variables.emplace_back(*variable);
        }
    }
    return variables;
}

ChildProcess ChildProcess::run(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments, double limitSeconds,
                               const std::optional<std::vector<std::string>>& environment) {
    ChildProcess child;
    const std::filesystem::path folder = TempHome::makeTemporaryFolder("velmora-child");
    const std::filesystem::path outputFile = folder / "stdout";
    const std::filesystem::path errorFile = folder / "stderr";

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `words`, so `words` must not change or go away before
    // the spawn. The list has to end in a null pointer, as does `envp` below.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // A given environment replaces the whole default, so nothing is filtered out of it here.
    std::vector<std::string> variables = environment ? *environment : environmentOfThisProcess();
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number, not -1. On failure there is no child to wait for, and
    // exitStatus stays empty.
    if (spawned == 0) {
        auto ended = std::async(std::launch::async, [pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return status;
        });
        // With a limit of 180 and a slowdown of 2, the child gets 360 seconds.
        const double limit = limitSeconds * host::WaitScale::slowdownForThisRun();
        if (ended.wait_for(std::chrono::duration<double>(limit)) != std::future_status::ready) {
            // The kill also lets the waiting thread's waitpid return; without it, get() below
            // would block as long as the child hangs.
            kill(pid, SIGKILL);
        }
        const int status = ended.get();
        // A child ended by a signal, whether this kill or a crash of its own, has no exit code and
        // leaves exitStatus empty.
        if (WIFEXITED(status)) {
            child.exitStatus = WEXITSTATUS(status);
        }
    }
    child.output = fnd::AtomicFile::read(outputFile).value_or("");
    child.errors = fnd::AtomicFile::read(errorFile).value_or("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return child;
}

} // namespace velmora::test
