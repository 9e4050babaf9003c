/*
 * Checks MD5 hex digests for empty, non-ASCII and binary input.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Md5.h"

namespace {

TEST(Md5Test, DigestsAsLowerCaseHex) {
    // Expected values from `printf '...' | md5sum`.
    EXPECT_EQ(fnd::Md5::hexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(fnd::Md5::hexDigest("Z\xC3\xBCrich"), "103a821a3a6a0b923c9f74a39662bb51");
    // The explicit length keeps the zero byte in the input; a plain C string would end at it.
    EXPECT_EQ(fnd::Md5::hexDigest(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

} // namespace
