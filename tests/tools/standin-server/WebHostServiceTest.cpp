#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/AtomicFile.h"
#include "support/TempHome.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/WebHostService.h"

namespace web_host_service_test {

class WebHostServiceTest : public testing::Test {
protected:
    // The contents are short, distinct markers, enough to tell which file was served and with
    // which type.
    void SetUp() override {
        javascript_ = velmora::test::TempHome::makeTemporaryFolder("velmora-javascript");
        write("jquery/jquery.min.js", "/* jquery */");
        write("jquery-mobile/jquery.mobile.min.js", "/* mobile */");
        write("jquery-mobile/jquery.mobile.min.css", ".ui-page {}");
        write("jquery-mobile/images/ajax-loader.gif", "GIF89a");
    }
    void TearDown() override { std::filesystem::remove_all(javascript_); }

    // Creates missing parent folders first and accepts existing ones. A failed assertion leaves
    // only this helper, but as a fatal failure in set-up it still keeps the test body from
    // running.
    void write(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories((javascript_ / relative).parent_path());
        ASSERT_TRUE(fnd::AtomicFile::write(javascript_ / relative, bytes));
    }

    std::filesystem::path javascript_;
};

TEST_F(WebHostServiceTest, ServesTheBriefingScriptTheLibrariesAndTheSamplePicture) {
    auto host = std::make_shared<standin::WebHostService>(standin::DataSet(), javascript_);
    const auto paths = host->paths();
    for (const char* expected :
         {standin::WebHostService::kDailyBriefingScriptPath, standin::WebHostService::kJQueryPath,
          standin::WebHostService::kJQueryMobileScriptPath, standin::WebHostService::kJQueryMobileStylePath,
          "javascript/jquery-mobile/images/ajax-loader.gif",
          standin::WebHostService::kSampleForecastImagePath}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << expected;
    }
    standin::Server server;
    server.addService(host);
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());

    // A null type marks a row where the status alone is checked, and its start is null as well.
    struct Case {
        std::string path;
        int status;
        const char* type;
        const char* start;
    };
    // The service's path constants have no leading slash, so the request paths add one.
    const std::vector<Case> cases = {
        {std::string("/") + standin::WebHostService::kDailyBriefingScriptPath, 200,
         "application/javascript; charset=utf-8", "/*"},
        {"/javascript/jquery/jquery.min.js", 200, "application/javascript; charset=utf-8", "/* jquery */"},
        // jQuery Mobile's scripts come with what it needs of the older jQuery.
        {"/javascript/jquery-mobile/jquery.mobile.min.js", 200, "application/javascript; charset=utf-8",
         "(function ($) { if (!$) { return; } if (!$.event.props)"},
        {"/javascript/jquery-mobile/jquery.mobile.min.css", 200, "text/css; charset=utf-8", ".ui-page"},
        {"/javascript/jquery-mobile/images/ajax-loader.gif", 200, "image/gif", "GIF89a"},
        {"/images/forecastsample.jpg", 200, "image/jpeg", "\xFF\xD8"},
        // Nothing beyond the files found at start.
        {"/javascript/jquery/../../etc/passwd", 404, nullptr, nullptr},
        {"/javascript/jquery/jquery.js", 404, nullptr, nullptr},
        {"/App_Common/JS/jweather/", 404, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = client.Get(c.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        // Guards the body check too, since rfind() must not be given a null pointer.
        if (c.type) {
            EXPECT_EQ(answer->get_header_value("Content-Type"), c.type);
            // Searching backwards from position 0 can match only there, which makes this a prefix
            // test. For the mobile script the prefix is the added code, not the marker written in
            // set-up.
            EXPECT_EQ(answer->body.rfind(c.start, 0), 0u);
        }
    }
}

TEST_F(WebHostServiceTest, TheSampleIsACompleteJpegAndBadSizesEncodeNothing) {
    const std::string jpeg = standin::WebHostService::sampleForecastJpeg();
    // Being fatal, this also keeps size() - 2 below from wrapping around on an empty result.
    ASSERT_GT(jpeg.size(), 1000u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    // A JPEG begins with the marker FF D8 and ends with FF D9, so a cut-off file fails here.
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
    // Three bytes a pixel make 12 for 2 by 2, so 11 is one short. A width of 0 is refused although
    // its empty data has the matching length, and 2 by 1 with 6 bytes is accepted.
    EXPECT_TRUE(standin::WebHostService::encodeJpeg(2, 2, std::vector<unsigned char>(11)).empty());
    EXPECT_TRUE(standin::WebHostService::encodeJpeg(0, 2, {}).empty());
    EXPECT_FALSE(standin::WebHostService::encodeJpeg(2, 1, std::vector<unsigned char>(6, 128)).empty());
}

TEST_F(WebHostServiceTest, AMissingPackageFolderLeavesTheRestServed) {
    // The subfolder is not created, so the constructor has to cope with a path that does not
    // exist. The briefing script stays listed because it does not come from that folder, while
    // jQuery drops out.
    auto host = std::make_shared<standin::WebHostService>(standin::DataSet(), javascript_ / "absent");
    const auto paths = host->paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), standin::WebHostService::kDailyBriefingScriptPath),
              paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), standin::WebHostService::kJQueryPath), paths.end());
}

} // namespace web_host_service_test
