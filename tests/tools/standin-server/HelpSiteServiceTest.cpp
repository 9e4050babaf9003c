/*
 * Runs a server with only the help site service and checks the pages it serves, the link between
 * two of them, and a support form that shows the field values from its address as escaped HTML.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "StandinClient.h"
#include "tools/standin-server/HelpSiteService.h"
#include "tools/standin-server/Server.h"

namespace help_site_service_test {

TEST(HelpSiteServiceTest, ServesTheHelpPagesAndTheSupportFormListsItsFieldsEscaped) {
    standin::Server server;
    server.addService(std::make_shared<standin::HelpSiteService>());
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());

    // The list includes /help/articles/alerts because the relative link checked after the loop
    // leads there when followed from /help/forums.
    for (const char* path :
         {"/help/forums", "/help/survey", "/help/entries/22783962-Terms-Conditions",
          "/help/entries/22801323-Disclaimer", "/help/articles/alerts", "/hc/en-us/articles/207913328"}) {
        SCOPED_TRACE(path);
        const auto answer = client.Get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
    }
    // The start page's link leads to a page the server has.
    EXPECT_NE(client.Get("/help/forums")->body.find("<a href=\"articles/alerts\">"), std::string::npos);

    // The server must decode the values first and escape them afterwards: a%26b%3Cx%3E is a&b<x>,
    // shown as a&amp;b&lt;x&gt;. %C3%A5 is one UTF-8 letter of two bytes and must come through
    // unchanged.
    const auto form = client.Get("/help/anonymous_requests/new?ticket[fields][22212038]=a%26b%3Cx%3E"
                                 "&ticket[fields][22595576]=App%7Cv1.00%7C%C3%A5");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(
        form->body.find("ticket[fields][22212038]</span>: <span class=\"value\">a&amp;b&lt;x&gt;</span>"),
        std::string::npos)
        << form->body;
    EXPECT_NE(form->body.find("App|v1.00|\xC3\xA5"), std::string::npos) << form->body;
    EXPECT_EQ(client.Get("/help/missing")->status, 404);
}

} // namespace help_site_service_test
