#pragma once

#include <gtest/gtest.h>

namespace velmora::test {

// Set up once per test program: the test thread becomes the main thread, the
// clock becomes virtual and the data home points into a temporary folder, so
// that no test touches the user's own files or waits on real time.
// A broken contract (FND_CHECK) fails the test that broke it.
class TestEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace velmora::test
