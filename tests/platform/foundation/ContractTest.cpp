/*
 * Checks what happens when a contract condition breaks, by swapping the process-wide handler. The
 * fixture takes the program's handler out before each test body and keeps it, so a test starts
 * with none installed and picks its own: a recorder, the log, or the kept one. TearDown puts the
 * kept handler back and ends log capture.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Contract.h"
#include "platform/foundation/Log.h"

namespace {

// Puts the test program's handler back whatever the test did with it.
class ContractTest : public testing::Test {
protected:
    void TearDown() override {
        fnd::Contract::setHandler(std::move(testHandler_));
        fnd::Log::captureForTests(false);
    }

    void record() {
        fnd::Contract::setHandler([this](const fnd::ContractFailure& failure) {
            failures_.push_back(std::string(failure.condition) + " @" + std::to_string(failure.line));
        });
    }

    // Runs while the fixture is built: setHandler(nullptr) returns the handler it replaces.
    fnd::Contract::Handler testHandler_ = fnd::Contract::setHandler(nullptr);
    std::vector<std::string> failures_;
};

int checkedIndex(int index, int size) {
    if (!FND_CHECK(index >= 0 && index < size)) {
        return 0;
    }
    return index;
}

TEST_F(ContractTest, AKeptConditionPassesAndABrokenOneCarriesItsTextAndLineToTheHandler) {
    record();

    EXPECT_EQ(checkedIndex(2, 3), 2);
    EXPECT_TRUE(failures_.empty());

    // Must stay directly above the check, because the handler is expected to report that next
    // line.
    const int line = __LINE__ + 1;
    const bool held = FND_CHECK(1 + 1 == 3);
    EXPECT_FALSE(held);
    EXPECT_EQ(checkedIndex(5, 3), 0) << "the caller takes its safe path";
    ASSERT_EQ(failures_.size(), 2u);
    EXPECT_EQ(failures_[0], "1 + 1 == 3 @" + std::to_string(line));
    // rfind from position 0 tests for a prefix; the line inside checkedIndex is left open.
    EXPECT_EQ(failures_[1].rfind("index >= 0 && index < size @", 0), 0u) << failures_[1];
}

TEST_F(ContractTest, WithoutAnInstalledHandlerABrokenConditionIsLoggedAndTheCallerRecovers) {
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();

    EXPECT_EQ(checkedIndex(-1, 3), 0);

    const auto lines = fnd::Log::capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ContractTest.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("index >= 0 && index < size"), std::string::npos) << lines[0];
}

TEST_F(ContractTest, TheTestProgramsHandlerFailsTheTestThatBrokeTheContract) {
    // Installs a copy, since TearDown still moves the original back.
    fnd::Contract::setHandler(testHandler_);
    EXPECT_NONFATAL_FAILURE(checkedIndex(7, 3), "contract broken: index >= 0 && index < size");
}

} // namespace
