/*
 * Checks how a fault text, a path followed by a colon and comma-separated options, is turned into
 * a path and the fault to apply there. Accepted and refused texts share one table, and the fields
 * are compared only for rows that parsed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/standin-server/FaultSpec.h"

namespace {

TEST(FaultSpecTest, ReadsAPathAndItsOptions) {
    struct Case {
        const char* text;
        std::optional<std::string> path; // none: refused
        double delay = 0;
        int status = 0;
        bool drop = false;
        bool malformed = false;
        // A text without a times option must give -1, while an explicit times=0 is refused.
        int times = -1;
    };
    const Case cases[] = {
        {"/krengine/rest/spot/getSpotSetByZoomLevel:delay=2.5", "/krengine/rest/spot/getSpotSetByZoomLevel",
         2.5},
        {"*:status=500,times=3", "*", 0, 500, false, false, 3},
        {"/a:drop", "/a", 0, 0, true},
        {"/a:malformed,delay=0", "/a", 0, 0, false, true},
        {"/a", std::nullopt},
        {":drop", std::nullopt},
        {"/a:", std::nullopt},
        {"/a:slow", std::nullopt},
        {"/a:delay=-1", std::nullopt},
        {"/a:delay=soon", std::nullopt},
        {"/a:status=42", std::nullopt},
        {"/a:times=0", std::nullopt},
        {"/a:drop=1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto spec = standin::FaultSpec::parse(c.text);
        // Ends the test on a mismatch, because the path dereferenced further down exists only if
        // both sides agree.
        ASSERT_EQ(spec.has_value(), c.path.has_value());
        if (!spec) {
            continue;
        }
        EXPECT_EQ(spec->path, *c.path);
        EXPECT_EQ(spec->fault.delaySeconds, c.delay);
        EXPECT_EQ(spec->fault.httpStatus, c.status);
        EXPECT_EQ(spec->fault.dropConnection, c.drop);
        EXPECT_EQ(spec->fault.malformedBody, c.malformed);
        EXPECT_EQ(spec->fault.times, c.times);
    }
}

} // namespace
