#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Md5.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace image_downloader_test {

using net::ImageDownloader;

// Encodes a solid 6 x 4 picture as the body, so a test can check a pixel and foresee the decoded
// size. The status is set apart from the body, which lets a test send real image bytes with a 404.
standin::Reply pngReply(const gfx::Color& color, int status = 200) {
    standin::Reply reply;
    reply.status = status;
    reply.body = gfx::Image::filled({6, 4}, color)->pngData();
    reply.contentType = "image/png";
    return reply;
}

class ImageDownloaderTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        home = std::make_unique<velmora::test::TempHome>();
        folder = home->path() / "images";
        downloader = ImageDownloader::make(folder);
        server().setReply("/pictures/red.png", pngReply(gfx::Color::redColor()));
        standin::Reply page;
        page.status = 404;
        page.body = "<html><body>Not here</body></html>";
        page.contentType = "text/html";
        server().setReply("/pictures/missing.png", page);
    }
    void TearDown() override {
        // The lambda reads the downloader, so this wait has to come before the reset below. It
        // also lets running downloads finish while the folder and the server they use still exist.
        fnd::MainLoop::main().pumpUntil([&] { return downloader->activeDownloadCount() == 0; });
        fnd::MainLoop::main().reset();
        downloader.reset();
        home.reset();
        StandinServerTest::TearDown();
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(standinPort()) + path;
    }
    // The fixture itself is not a const object, so casting constness away here is defined
    // behaviour; it lets the const address() read the port from server().
    int standinPort() const { return const_cast<ImageDownloaderTest*>(this)->server().port(); }

    // Loads `url` and waits for the answer.
    std::optional<ImageDownloader::Result> load(const std::string& url,
                                                ImageDownloader::Options options = {}) {
        // The callback shares ownership of this slot. If the wait below gives up, an answer that
        // comes later still writes to live memory and not to a stack frame that is gone.
        auto result = std::make_shared<std::optional<ImageDownloader::Result>>();
        downloader->download(
            url, [result](const ImageDownloader::Result& r) { *result = r; }, options);
        // Checked before the loop is pumped, so a downloader that called back from inside
        // download(), even for a cached picture, would fail here.
        EXPECT_FALSE(result->has_value()) << "the answer comes on a later turn of the main loop";
        fnd::MainLoop::main().pumpUntil([&] { return result->has_value(); });
        // Empty when the wait ended without an answer, which is why callers check the optional
        // itself before they read its fields.
        return *result;
    }

    std::unique_ptr<velmora::test::TempHome> home;
    // Kept as a member so that a test can look for files in it or build a second downloader over
    // the same files.
    std::filesystem::path folder;
    std::shared_ptr<ImageDownloader> downloader;
};

TEST_F(ImageDownloaderTest, AnImageIsKeptInMemoryAndOnDiskAndAnswersFromThere) {
    const std::string url = address("/pictures/red.png");
    const auto first = load(url);
    ASSERT_TRUE(first && first->image);
    EXPECT_EQ(first->statusCode, 200);
    EXPECT_FALSE(first->fromCache);
    EXPECT_EQ(first->image->colorAtPixel(3, 2), gfx::Color::withRGB(1, 0, 0));
    EXPECT_TRUE(std::filesystem::exists(folder / fnd::Md5::hexDigest(url)));

    const auto again = load(url);
    ASSERT_TRUE(again && again->image);
    EXPECT_TRUE(again->fromCache);
    // Two loads but a single request, so the second answer did not come from the server.
    EXPECT_EQ(server().requestCount("/pictures/red.png"), 1u);

    // A new downloader on the same folder (a new launch) finds it on disk.
    downloader = ImageDownloader::make(folder);
    // The second option allows the cache and the third asks for scale 2. The first download used
    // the default options, so the scale has to be applied when the kept bytes are decoded and not
    // when they are stored.
    const auto afterRestart = load(url, {60, true, 2});
    ASSERT_TRUE(afterRestart && afterRestart->image);
    EXPECT_TRUE(afterRestart->fromCache);
    EXPECT_EQ(afterRestart->image->scale(), 2);
    // The data handed back from disk equals the PNG as it was served, so asking for another scale
    // leaves the bytes themselves alone.
    EXPECT_EQ(afterRestart->data, gfx::Image::filled({6, 4}, gfx::Color::redColor())->pngData());
    EXPECT_EQ(server().requestCount("/pictures/red.png"), 1u);

    // Without the cache it loads again.
    const auto fresh = load(url, {60, false, 1});
    ASSERT_TRUE(fresh && fresh->image);
    EXPECT_FALSE(fresh->fromCache);
    EXPECT_EQ(server().requestCount("/pictures/red.png"), 2u);
}

// Only a success whose bytes decode is kept; everything else comes back as
// it arrived (or with an error) and is asked again next time.
TEST_F(ImageDownloaderTest, ErrorPagesRefusedAddressesAndFailuresAreNeverKept) {
    server().setReply("/pictures/not-found-but-an-image.png", pngReply(gfx::Color::blueColor(), 404));
    server().setReply("/pictures/text.png", {200, "just words", "text/plain"});
    struct Case {
        const char* name;
        std::string url;
        int status;
        bool image;
        std::optional<net::HttpError::Code> error;
    };
    // The first three rows get an HTTP reply, so they carry its status and no error, even for a
    // 404. The last three never get one, so their status stays 0 and the error code tells why. The
    // second row still yields an image for the caller, which shows that decoding alone is not
    // enough for a picture to be kept.
    const std::vector<Case> cases{
        {"an error page", address("/pictures/missing.png"), 404, false, std::nullopt},
        {"an image sent with an error status", address("/pictures/not-found-but-an-image.png"), 404, true,
         std::nullopt},
        {"a success that is not an image", address("/pictures/text.png"), 200, false, std::nullopt},
        {"a local file", "file:///etc/hostname", 0, false, net::HttpError::Code::UnsupportedScheme},
        {"not an address", "pictures/red.png", 0, false, net::HttpError::Code::InvalidUrl},
        {"a closed port", "http://127.0.0.1:1/red.png", 0, false, net::HttpError::Code::ConnectionFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = load(c.url);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->statusCode, c.status);
        EXPECT_EQ(static_cast<bool>(result->image), c.image);
        // Turns the result's error into an optional code, so that one comparison covers both "no
        // error" and "exactly this error".
        EXPECT_EQ(result->error ? std::optional(result->error->code) : std::nullopt, c.error);
        // Memory and disk are asked separately: the lookup must find no image, and no file may lie
        // under the name this address would have.
        EXPECT_FALSE(downloader->cachedImage(c.url));
        EXPECT_FALSE(std::filesystem::exists(folder / fnd::Md5::hexDigest(c.url)));
    }
    EXPECT_EQ(downloader->memoryUsage(), 0u);
}

// Whoever waits for the application to be at rest (the host's settle, a
// test) waits for a picture: a download counts as the main loop's work from
// its start, also while it waits for a free transfer or reads its file, until
// its answer has run.
TEST_F(ImageDownloaderTest, ADownloadIsTheMainLoopsWorkUntilItsAnswerHasRun) {
    auto& loop = fnd::MainLoop::main();
    // Starts from an idle loop, so that the work counted further down belongs to the download.
    ASSERT_TRUE(loop.pumpUntilIdle());
    const std::string url = address("/pictures/red.png");
    // Holds back one reply, so the first transfer cannot be over before the count is read.
    server().injectFault("/pictures/red.png", {.held = true, .times = 1});
    bool answered = false;
    downloader->download(url, [&](const ImageDownloader::Result& result) { answered = result.image != nullptr; });
    EXPECT_GT(loop.workInFlight(), 0) << "counted before its transfer starts";
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    ASSERT_TRUE(loop.pumpUntilIdle());
    EXPECT_TRUE(answered);

    // From the disk too, where no transfer runs at all: counted until the
    // answer is posted, which then waits on the loop.
    downloader->clearMemory();
    answered = false;
    // The flag takes the value of fromCache, so a second answer fetched from the server would
    // leave it false and fail the test.
    downloader->download(url, [&](const ImageDownloader::Result& result) { answered = result.fromCache; });
    // The file read may end before or after this line runs, so both states are accepted: work
    // still in flight, or an answer already due on the loop.
    EXPECT_TRUE(loop.workInFlight() > 0 || loop.hasWorkDueWithin(0));
    ASSERT_TRUE(loop.pumpUntilIdle());
    EXPECT_TRUE(answered);
}

TEST_F(ImageDownloaderTest, ACancelledDownloadNeverAnswersAndAnUnreadableFileIsDropped) {
    // Held, so that the reply cannot come before the cancel on a slow machine.
    server().injectFault("/pictures/red.png", {.held = true});
    bool answered = false;
    auto download = downloader->download(address("/pictures/red.png"),
                                         [&](const ImageDownloader::Result&) { answered = true; });
    download->cancel();
    EXPECT_TRUE(download->isCancelled());
    // The server still holds its reply at this point, so it is the cancel, not a finished
    // transfer, that brings the count down to zero.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return downloader->activeDownloadCount() == 0; }));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(downloader->cachedImage(address("/pictures/red.png")));

    // A file cut short on disk is no image: it goes, and the address loads again.
    server().clearFaults();
    server().releaseHeldReplies();
    const std::string url = address("/pictures/red.png");
    const std::string png = gfx::Image::filled({6, 4}, gfx::Color::redColor())->pngData();
    // Writes the first half of a valid PNG under the very name the downloader looks up for this
    // address.
    ASSERT_TRUE(fnd::AtomicFile::write(folder / fnd::Md5::hexDigest(url), png.substr(0, png.size() / 2)));
    // The cancelled download left nothing in memory, so this lookup has to turn to the file.
    // Failing to decode it is what removes it, hence the check for the file comes after.
    EXPECT_FALSE(downloader->cachedImage(url));
    EXPECT_FALSE(std::filesystem::exists(folder / fnd::Md5::hexDigest(url)));
    const auto result = load(url);
    ASSERT_TRUE(result && result->image);
    EXPECT_FALSE(result->fromCache);
}

TEST_F(ImageDownloaderTest, TheBudgetsLetTheLeastRecentlyUsedGo) {
    // Room for two 6 x 4 images in memory and for two files on disk.
    const std::size_t imageBytes = 6 * 4 * 4;
    const std::size_t fileBytes = gfx::Image::filled({6, 4}, gfx::Color::redColor())->pngData().size();
    // Two and a half files of disk budget: the spare half absorbs small differences in PNG size
    // between the colours, yet a third file does not fit.
    downloader = ImageDownloader::make(folder, 2 * imageBytes, 2 * fileBytes + fileBytes / 2);
    const std::vector<gfx::Color> colors{gfx::Color::redColor(), gfx::Color::greenColor(),
                                         gfx::Color::blueColor()};
    for (size_t i = 0; i < colors.size(); ++i) {
        server().setReply("/pictures/" + std::to_string(i) + ".png", pngReply(colors[i]));
    }
    // The order matters. Picture 0 is loaded again after picture 1, so 1 is the least recently
    // used when 2 arrives and needs room.
    ASSERT_TRUE(load(address("/pictures/0.png")));
    ASSERT_TRUE(load(address("/pictures/1.png")));
    ASSERT_TRUE(load(address("/pictures/0.png")));
    ASSERT_TRUE(load(address("/pictures/2.png")));
    EXPECT_EQ(downloader->memoryUsage(), 2 * imageBytes);
    // With memory emptied, the last lookup of this test can be answered from disk alone.
    downloader->clearMemory();
    EXPECT_EQ(downloader->memoryUsage(), 0u);
    int filesKept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        filesKept += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(filesKept, 2);
    EXPECT_TRUE(downloader->cachedImage(address("/pictures/2.png")));
}

} // namespace image_downloader_test
