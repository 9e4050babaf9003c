/*
 * Holds up the end of a test until the main loop expects no more answers and no transfer is
 * running. It polls both counts while pumping the loop, then resets the loop for the next test.
 */
#include "support/QuietBetweenTests.h"

#include <sstream>

#include "app/WaitScale.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpClient.h"

namespace velmora::test {

namespace {

std::string workUnderWay() {
    std::ostringstream text;
    text << fnd::MainLoop::main().workInFlight() << " answers to come, " << net::CurlTransfer::transfersInFlight()
         << " transfers";
    return text.str();
}

} // namespace

double QuietBetweenTests::leftoverLimitSeconds() {
    // A slowdown of 3, for instance, gives 20 * 3 = 60 s.
    return kLeftoverLimitSeconds * host::WaitScale::slowdownForThisRun();
}

bool QuietBetweenTests::isQuiet() {
    return fnd::MainLoop::main().workInFlight() == 0 && net::CurlTransfer::transfersInFlight() == 0;
}

void QuietBetweenTests::OnTestEnd(const testing::TestInfo&) {
    auto& loop = fnd::MainLoop::main();
    if (!loop.isMainThread()) {
        return;
    }
    net::HttpClient::waitForForgottenRequests();
    if (!isQuiet()) {
        // Taken before the wait, so the failure names what the test left behind, not what remains
        // at the limit.
        const std::string left = workUnderWay();
        const double limit = leftoverLimitSeconds();
        if (!loop.pumpUntil(isQuiet, limit)) {
            // Still the ending test's failure: gtest reports it with the test.
            ADD_FAILURE() << "work the test set off (" << left << ") was still under way " << limit
                          << " s after it ended";
            // The test has failed already; this further wait keeps the late work out of the next
            // one.
            loop.pumpUntil(isQuiet);
        }
    }
    // Nothing of it waits for the next test.
    loop.reset();
}

} // namespace velmora::test
