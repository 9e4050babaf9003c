#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "support/QuietBetweenTests.h"
#include "support/TestEnvironment.h"

// fontconfig keeps its parsed configuration and font patterns until the
// process ends and never frees them; LeakSanitizer would report them at exit
// in every test program that draws text. Defined here so that every test
// program links it.
//
// The web engine keeps most of its objects in its own allocator, which
// LeakSanitizer does not scan, so what those objects point to looks lost.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libWPEWebKit-1.1.so\n";
}

namespace {
// Workers at rest end at once; one still busy is waited for this long.
constexpr double kWorkersEndLimitSeconds = 30;
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new velmora::test::TestEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new velmora::test::QuietBetweenTests);
    const int result = RUN_ALL_TESTS();
    // Idle workers keep their thread's own memory until they end; the leak
    // check at exit may not look at every thread still alive.
    fnd::OperationQueue::endWorkers();
    fnd::DispatchQueue::endWorkers(kWorkersEndLimitSeconds);
    return result;
}
