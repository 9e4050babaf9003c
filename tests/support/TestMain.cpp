#include <gtest/gtest.h>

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

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new velmora::test::TestEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new velmora::test::QuietBetweenTests);
    return RUN_ALL_TESTS();
}
