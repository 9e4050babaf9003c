#include "support/QuietBetweenTests.h"

#include <iostream>

#include "platform/foundation/MainLoop.h"
#include "platform/net/CurlTransfer.h"

namespace velmora::test {

bool QuietBetweenTests::isQuiet() {
    return fnd::MainLoop::main().workInFlight() == 0 && net::CurlTransfer::transfersInFlight() == 0;
}

void QuietBetweenTests::OnTestEnd(const testing::TestInfo& test) {
    auto& loop = fnd::MainLoop::main();
    if (!loop.isMainThread()) {
        return;
    }
    if (!loop.pumpUntil(isQuiet)) {
        std::cerr << "warning: work that " << test.test_suite_name() << "." << test.name()
                  << " set off was still under way after " << fnd::MainLoop::kHangLimitSeconds << " s\n";
    }
    // Nothing of it waits for the next test.
    loop.reset();
}

} // namespace velmora::test
