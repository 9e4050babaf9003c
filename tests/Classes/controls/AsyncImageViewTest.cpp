/*
 * Checks how a view loads a picture over HTTP, against a server that runs inside the test. The
 * fixture sets up the replies and a view of 100 by 50 points. A test asks the view for an address
 * and then pumps the main loop, because the downloader's answers arrive there. What the view shows
 * is read back from its image and its first subview. The downloader and its cache are shared, so
 * the fixture waits for the active count to reach zero before the server goes away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/AsyncImageView.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "support/StandinServerFixture.h"

namespace async_image_view_test {

using gfx::Color;

// The colour tells the pictures apart later, by one pixel. The test samples (5, 5), which lies
// inside both the default 40 by 20 picture and the 10 by 40 one.
standin::Reply pngOf(const Color& color, gfx::Size size = {40, 20}) {
    standin::Reply reply;
    reply.body = gfx::Image::filled(size, color)->pngData();
    reply.contentType = "image/png";
    return reply;
}

class AsyncImageViewTest : public velmora::test::SXScreenTest {
protected:
    void SetUp() override {
        SXScreenTest::SetUp();
        standin = std::make_unique<velmora::test::StandinServer>();
        server().setReply("/legend/wind.png", pngOf(Color::redColor()));
        server().setReply("/legend/waves.png", pngOf(Color::blueColor(), {10, 40}));
        standin::Reply page;
        page.status = 500;
        // An HTML body under a .png path with status 500: the request itself completes, but there
        // is nothing in it to decode as a picture.
        page.body = "<html><body>Server error</body></html>";
        page.contentType = "text/html";
        server().setReply("/legend/broken.png", page);
        view = AsyncImageView::initWithFrame({0, 0, 100, 50});
    }
    void TearDown() override {
        // The order matters: the view is dropped first, then the downloads run out while the
        // server can still answer them, and the server stops last.
        view.reset();
        waitForDownloads();
        standin.reset();
        SXScreenTest::TearDown();
    }
    standin::Server& server() { return standin->server(); }
    std::string address(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(server().port()) + path;
    }
    static void waitForDownloads() {
        // The count belongs to the shared downloader, not to one view, so this waits for whatever
        // is still running, including a load that was replaced.
        fnd::MainLoop::main().pumpUntil(
            [] { return net::ImageDownloader::shared()->activeDownloadCount() == 0; });
    }
    // Loads and waits until the load has ended, one way or the other.
    void load(const std::string& path) {
        view->loadImageFromURL(address(path));
        // The connection has to exist as soon as the call returns, before the loop runs. That
        // holds for an address answered from the cache as well, since the tests load one twice
        // through here.
        EXPECT_TRUE(view->connection());
        waitForDownloads();
        EXPECT_FALSE(view->connection());
        EXPECT_FALSE(view->data()) << "the bytes are let go";
    }
    std::shared_ptr<ui::ImageView> shownImageView() const {
        // Gives null both when there is no subview and when the first one is not an image view, so
        // callers test the pointer before using it.
        return view->subviews().empty() ? nullptr
                                        : std::dynamic_pointer_cast<ui::ImageView>(view->subviews()[0]);
    }

    std::unique_ptr<velmora::test::StandinServer> standin;
    std::shared_ptr<AsyncImageView> view;
};

TEST_F(AsyncImageViewTest, ALoadedImageFillsTheViewKeepingItsAspect) {
    EXPECT_FALSE(view->image());
    load("/legend/wind.png");
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->colorAtPixel(5, 5), Color::withRGB(1, 0, 0));
    const auto shown = shownImageView();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frame(), view->bounds());
    EXPECT_EQ(shown->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(shown->autoresizingMask(),
              ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    // The next image takes the first one's place; a repeated address answers
    // from the cache.
    load("/legend/waves.png");
    // Still one subview after a second load: the new image view replaces the old one and is not
    // stacked on it.
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->image()->colorAtPixel(5, 5), Color::withRGB(0, 0, 1));
    load("/legend/wind.png");
    EXPECT_EQ(view->image()->colorAtPixel(5, 5), Color::withRGB(1, 0, 0));
    EXPECT_EQ(server().requestCount("/legend/wind.png"), 1u);
}

// A reply that is not an image replaces the picture by nothing; a load that
// gets no reply at all leaves it.
TEST_F(AsyncImageViewTest, AnErrorPageShowsNothingAndAFailedLoadChangesNothing) {
    load("/legend/wind.png");
    // The path has a valid green picture behind the fault. If the connection were not dropped, the
    // pixel would turn green and the check for red would fail.
    server().setReply("/legend/dropped.png", pngOf(Color::greenColor()));
    server().injectFault("/legend/dropped.png", {.dropConnection = true});
    load("/legend/dropped.png");
    ASSERT_TRUE(view->image()) << "a dropped connection leaves the picture";
    EXPECT_EQ(view->image()->colorAtPixel(5, 5), Color::withRGB(1, 0, 0));

    load("/legend/broken.png");
    // Unlike the dropped connection, this load did get a reply, so the old image view is gone and
    // an empty one stands in its place.
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_TRUE(shownImageView());
    EXPECT_FALSE(view->image()) << "an empty image view in place of the picture";
    EXPECT_FALSE(net::ImageDownloader::shared()->cachedImage(address("/legend/broken.png")));
}

TEST_F(AsyncImageViewTest, ASlowReplyOvertakenByANewerAddressNeverShows) {
    // Held until the newer picture shows, then let go: were it not cancelled,
    // its answer would land last.
    server().injectFault("/legend/wind.png", {.held = true});
    view->loadImageFromURL(address("/legend/wind.png"));
    // Taken before the second call, so that the first connection can still be asked whether it was
    // cancelled.
    const auto slow = view->connection();
    view->loadImageFromURL(address("/legend/waves.png"));
    EXPECT_TRUE(slow->isCancelled());
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return view->image() != nullptr; }));
    server().clearFaults();
    server().releaseHeldReplies();
    waitForDownloads();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->colorAtPixel(5, 5), Color::withRGB(0, 0, 1));
    EXPECT_EQ(view->subviews().size(), 1u);
}

} // namespace async_image_view_test
