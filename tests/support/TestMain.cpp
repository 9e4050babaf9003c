#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

// fontconfig keeps its parsed configuration and font patterns until the
// process ends and never frees them; LeakSanitizer would report them at exit
// in every test program that draws text. Defined here so that every test
// program links it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new velmora::test::TestEnvironment);
    return RUN_ALL_TESTS();
}
