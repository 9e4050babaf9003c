/*
 * Prepares the process-wide state tests share: contract handler, main loop, clock and data home.
 * The handler goes in first, so the later steps already report through it.
 */
#include "support/TestEnvironment.h"

#include <filesystem>
#include <string>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Contract.h"
#include "platform/foundation/MainLoop.h"
#include "support/TempHome.h"

namespace velmora::test {

namespace {
// 2014-03-05 12:00:00 UTC: a fixed start makes dates in tests repeatable.
constexpr double kVirtualEpochStart = 1394020800.0;

void failTheTest(const fnd::ContractFailure& failure) {
    // The copy provides the null-terminated name that the gtest macro takes.
    const std::string file(failure.file);
    ADD_FAILURE_AT(file.c_str(), failure.line) << "contract broken: " << failure.condition;
}
} // namespace

void TestEnvironment::SetUp() {
    fnd::Contract::setHandler(failTheTest);
    fnd::MainLoop::main().bindToCurrentThread();
    fnd::Clock::useVirtualTime(kVirtualEpochStart);
    fnd::AppDirectories::setHome(TempHome::makeTemporaryFolder("velmora-test-home"));
}

void TestEnvironment::TearDown() {
    fnd::MainLoop::main().reset();
    std::error_code ignored;
    // Deletes whatever home is current, so a test that changes it must have put it back.
    std::filesystem::remove_all(fnd::AppDirectories::home(), ignored);
}

} // namespace velmora::test
