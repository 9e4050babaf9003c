#include "platform/web/WebProcessWatch.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace web_process_watch_test {

constexpr std::size_t kMegabyte = 1u << 20;

std::size_t ownResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A child that takes `megabytes` more, a piece at a time, and then waits to
// be ended. Only system calls and plain memory in the child of a process
// with threads.
pid_t childTaking(std::size_t megabytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (std::size_t taken = 0; taken < megabytes; taken += 16) {
            void* piece = ::mmap(nullptr, 16 * kMegabyte, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (piece == MAP_FAILED) {
                ::_exit(2);
            }
            std::memset(piece, 1, 16 * kMegabyte);
        }
        for (;;) {
            ::pause();
        }
    }
    return child;
}

// How the child ended; none while it runs.
std::optional<int> endOf(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == child ? std::optional<int>(status) : std::nullopt;
}

// A process that takes more than its bound is ended, and said to be, while
// one within its bound is left alone; neither waits for the other to yield.
TEST(WebProcessWatchTest, EndsAProcessPastItsBoundAndLeavesOneWithinIt) {
    // A child starts with its parent's pages.
    web::WebProcessWatch watch(ownResidentBytes() + 128 * kMegabyte);
    const pid_t within = childTaking(32);
    const pid_t beyond = childTaking(512);
    ASSERT_GT(within, 0);
    ASSERT_GT(beyond, 0);
    watch.watch(within);
    watch.watch(beyond);

    std::optional<int> ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(ended = endOf(beyond)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    if (!ended) {
        ::kill(beyond, SIGKILL);
        ::waitpid(beyond, nullptr, 0);
    }
    const bool withinRuns = !endOf(within);
    ::kill(within, SIGKILL);
    ::waitpid(within, nullptr, 0);

    ASSERT_TRUE(ended) << "the process past its bound still ran after a minute";
    EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL) << *ended;
    EXPECT_TRUE(watch.endedForMemory(beyond));
    EXPECT_TRUE(withinRuns);
    EXPECT_FALSE(watch.endedForMemory(within));
}

} // namespace web_process_watch_test
