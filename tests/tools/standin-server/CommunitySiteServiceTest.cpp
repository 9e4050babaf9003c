#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

#include "StandinClient.h"
#include "tools/standin-server/CommunitySiteService.h"
#include "tools/standin-server/Server.h"

namespace community_site_service_test {

// The lists and the side menu open these pages on the web host; the
// community page comes with the session token in its query.
TEST(CommunitySiteServiceTest, ServesTheCommunityAndSchoolsPages) {
    standin::Server server;
    server.addService(std::make_shared<standin::CommunitySiteService>());
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());

    for (const char* path : {"/en-us/mc-comm-links/index-v-1.aspx?tl_token=abc", "/schools"}) {
        SCOPED_TRACE(path);
        const auto answer = client.Get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
    }
}

} // namespace community_site_service_test
