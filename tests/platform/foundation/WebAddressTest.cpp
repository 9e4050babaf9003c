/*
 * Checks which addresses count as web addresses: the scheme is http or https in any letter case,
 * followed by "://" and a host that is not empty.
 */
#include <gtest/gtest.h>

#include "platform/foundation/WebAddress.h"

namespace {

TEST(WebAddressTest, OnlyHttpAndHttpsWithAHostAreWebAddresses) {
    struct Case {
        const char* address;
        bool web;
    };
    // Neither surrounding space nor the rest of the address is repaired or judged: a leading space
    // is refused, while a space inside the path is accepted.
    const Case cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"http://example.org", true},
        {"HTTP://Example.org/x", true},
        {"HtTpS://example.org", true},
        {"https://example.org/a b", true},
        {"https://", false},
        {"https:///no-host", false},
        {"http:example.org", false},
        {"https:/example.org", false},
        {"example.org/a", false},
        {"", false},
        {"httpx://example.org", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"velmora:map/37.8/-122.45/10/obs", false},
        {" https://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(fnd::isWebAddress(c.address), c.web);
    }
}

} // namespace
