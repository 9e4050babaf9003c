/*
 * Prepares the process that the fuzz targets run in and gives them their end-of-input and failure
 * calls. libFuzzer calls LLVMFuzzerInitialize once, which fixes the clock, makes a temporary home
 * and quiets the output. The home's path lives in one function-local static, shared by setup and
 * the exit handler.
 */
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "Classes/server/DebugOutput.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"

namespace velmora::fuzz {

namespace {

// 2014-03-05 12:00:00 UTC, as in the tests.
constexpr double kFuzzClockStart = 1394020800.0;

std::filesystem::path& fuzzHome() {
    static std::filesystem::path home;
    return home;
}

// Settings are saved with fsync on every change; in memory that costs
// nothing, on a disk it would bound the executions per second.
std::filesystem::path temporaryBase() {
    // With an error code, a system without this folder falls through to the ordinary temporary one
    // instead of throwing.
    std::error_code ignored;
    const std::filesystem::path memory("/dev/shm");
    if (std::filesystem::is_directory(memory, ignored) && ::access(memory.c_str(), W_OK) == 0) {
        return memory;
    }
    return std::filesystem::temp_directory_path();
}

void removeFuzzHome() {
    // An exception leaving an exit handler would terminate the process, so removal errors are
    // dropped.
    std::error_code ignored;
    std::filesystem::remove_all(fuzzHome(), ignored);
}

void setUpFuzzHome() {
    std::string pattern = (temporaryBase() / "velmora-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder for its user alone.
    if (::mkdtemp(buffer.data()) == nullptr) {
        fail("cannot create a data home for fuzzing");
    }
    fuzzHome() = buffer.data();
    fnd::AppDirectories::setHome(fuzzHome());
    // Registered after fuzzHome() has built its static, so the handler runs before that path is
    // destroyed.
    std::atexit(removeFuzzHome);
}

} // namespace

void finishInput() {
    fnd::MainLoop::main().runPending();
}

void fail(std::string_view what) {
    // The precision bounds the print, as a string_view need not end in a null.
    std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(what.size()), what.data());
    // abort skips exit handlers, so a failed run leaves its home folder behind.
    std::abort();
}

} // namespace velmora::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fnd::MainLoop::main().bindToCurrentThread();
    fnd::Clock::useVirtualTime(velmora::fuzz::kFuzzClockStart);
    velmora::fuzz::setUpFuzzHome();
    DebugOutput::sharedDebug()->setSendsToServer(false);
    fnd::Log::setMinimumLevel(fnd::LogLevel::Error);
    return 0;
}
