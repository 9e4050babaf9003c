/*
 * Serves a folder of pages through a real server and checks paths, content types and refusals. The
 * service lists its files when it is created, so the fixture fills a temporary folder first; the
 * contents are read again at each request. Two further tests use the service without a server,
 * once on the sample data set and once on a folder that does not exist.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/AtomicFile.h"
#include "support/TempHome.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/PagesService.h"
#include "tools/standin-server/Server.h"

namespace pages_service_test {

class PagesServiceTest : public testing::Test {
protected:
    // Lays out files for the content type cases: an extension in capitals, an image and an
    // extension without a known type.
    void SetUp() override {
        folder_ = velmora::test::TempHome::makeTemporaryFolder("velmora-pages");
        write("help/index.html", "<html><title>Help</title></html>");
        write("help/style.CSS", "body { color: red; }");
        write("ads/banner.png", std::string("\x89PNG\r\n\x1a\n", 8));
        write("notes.weird", "?");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void write(const std::string& relative, const std::string& bytes) {
        // Creates the subfolder on first use and does nothing when it is there, so a test can
        // write the same file again.
        std::filesystem::create_directories((folder_ / relative).parent_path());
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(fnd::AtomicFile::write(folder_ / relative, bytes));
    }

    std::filesystem::path folder_;
};

TEST_F(PagesServiceTest, ServesEveryFileOfTheFolderWithItsType) {
    auto pages = std::make_shared<standin::PagesService>(folder_);
    // The paths carry the "pages/" prefix, use forward slashes and are expected in sorted order.
    EXPECT_EQ(pages->paths(), (std::vector<std::string>{"pages/ads/banner.png", "pages/help/index.html",
                                                        "pages/help/style.CSS", "pages/notes.weird"}));
    standin::Server server;
    server.addService(pages);
    // The service is added before the start, and the port is asked for after it.
    ASSERT_TRUE(server.start());
    auto client = standin_rest::clientFor(server.port());

    struct Case {
        const char* path;
        int status;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"/pages/help/index.html", 200, "text/html; charset=utf-8"},
        {"/pages/help/style.CSS", 200, "text/css; charset=utf-8"},
        {"/pages/ads/banner.png", 200, "image/png"},
        {"/pages/notes.weird", 200, "application/octet-stream"},
        // Nothing outside the files it found.
        {"/pages/help/../../secret.txt", 404, nullptr},
        {"/pages/help/", 404, nullptr},
        {"/pages/missing.html", 404, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = client.Get(c.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        // Cases that expect 404 have no type, and their header is not checked.
        if (c.type) {
            EXPECT_EQ(answer->get_header_value("Content-Type"), c.type);
        }
    }

    // Bytes come from the file at each request.
    write("help/index.html", "<html><title>Help, edited</title></html>");
    auto answer = client.Get("/pages/help/index.html");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "<html><title>Help, edited</title></html>");
    server.stop();
}

TEST(PagesServiceDataTest, TheSampleDataSetHasTheWebViewTestPages) {
    standin::PagesService pages{standin::DataSet()};
    for (const char* path : {"pages/test/first.html", "pages/test/second.html", "pages/test/long.html",
                             "pages/test/browser.html"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(std::find(pages.paths().begin(), pages.paths().end(), path), pages.paths().end());
    }
}

TEST(PagesServiceDataTest, AMissingFolderServesNothing) {
    // A missing folder must not make the constructor throw.
    standin::PagesService pages{std::filesystem::path("/nonexistent/velmora/pages")};
    EXPECT_TRUE(pages.paths().empty());
}

} // namespace pages_service_test
