#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/FTWCache.h"
#include "Classes/server/TaggedURLConnection.h"
#include "Classes/server/TaggedURLConnectionDelegate.h"
#include "Classes/server/UIImage.h"
#include "Classes/server/UIImageView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace image_operations_test {

using gfx::Color;

// One flat colour means that any sampled pixel stands for the whole picture, and the same
// arguments are used again later to compare cached bytes with served ones.
std::string pngOf(const Color& color, gfx::Size size = {4, 4}) {
    return gfx::Image::filled(size, color)->pngData();
}

// The tolerance of 0.02 is about five steps of an 8-bit channel (0.02 x 255 = 5.1). That absorbs
// rounding in drawing and encoding while still telling the test colours apart. Alpha counts too,
// so a transparent pixel does not match an opaque one.
bool sameColour(const Color& a, const Color& b) {
    auto close = [](double x, double y) { return std::abs(x - y) < 0.02; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue()) &&
           close(a.alpha(), b.alpha());
}

// The colour an image shows at its middle.
Color middleOf(const gfx::Image& image) {
    return image.colorAtPixel(image.pixelWidth() / 2, image.pixelHeight() / 2);
}

class ImageOperationsTest : public testing::Test {
protected:
    // Scale and foundation version are static settings, and without the reset a later test would
    // decode its images at the last scale set here.
    void TearDown() override { fnd::Device::resetForTests(); }
};

TEST_F(ImageOperationsTest, ScaledDataTakesTheScreensScale) {
    struct Case {
        double screenScale;
        double foundationVersion;
        double imageScale;
    };
    const std::string bytes = pngOf(Color::redColor(), {8, 6});
    // The screen's scale is taken over at foundation version 478.62 but not at 478.61, where the
    // image stays at scale 1 even on a scale 2 screen. The pixel count is 8 throughout, so only
    // the size in points changes: 8 wide at scale 1, 4 at scale 2 and about 2.67 at scale 3.
    for (const Case& c : std::vector<Case>{
             {2, 1047.2, 2}, {3, 1047.2, 3}, {1, 1047.2, 1}, {2, 478.62, 2}, {2, 478.61, 1}, {3, 400, 1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.screenScale << ", version " << c.foundationVersion);
        fnd::Device::setScale(c.screenScale);
        fnd::Device::setFoundationVersionNumber(c.foundationVersion);
        const auto image = UIImage::imageWithScaledData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.imageScale);
        EXPECT_EQ(image->pixelWidth(), 8);
        EXPECT_DOUBLE_EQ(image->size().width, 8 / c.imageScale);
    }
    // The third input is a real PNG cut to 30 bytes. It still has the 8-byte signature but ends
    // inside the header chunk, which runs to byte 33, so recognising the signature is not enough
    // to count as an image.
    for (const std::string& notAnImage :
         {std::string(), std::string("<html>not found</html>"), bytes.substr(0, 30)}) {
        EXPECT_EQ(UIImage::imageWithScaledData(notAnImage), nullptr) << notAnImage.size() << " bytes";
    }
}

TEST_F(ImageOperationsTest, RotateByTransformDrawsTheImageUprightUnderTheTransform) {
    // 20 x 10 points at scale 2: red above, blue below.
    gfx::ImageContext canvas({20, 10}, 2);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fillRect({0, 0, 20, 5});
    canvas.context().setFillColor(Color::blueColor());
    canvas.context().fillRect({0, 5, 20, 5});
    const auto source = canvas.makeImage();

    struct Case {
        const char* what;
        gfx::AffineTransform transform;
        gfx::Size size;
        // Points (in the result) and the colour each must show.
        std::vector<std::pair<gfx::Point, Color>> expected;
    };
    const Color red = Color::redColor(), blue = Color::blueColor(), clear = Color::clearColor();
    // The result is as large as the box around the transformed image, so a quarter turn makes 20 x
    // 10 into 10 x 20. With y growing downwards, that turn carries the red top edge to the right,
    // hence red at x = 8 and blue at x = 2. A translation does not enlarge the box: the picture
    // slides 6 points inside the same 20 x 10, which leaves x = 3 clear.
    const std::vector<Case> cases = {
        {"identity", gfx::AffineTransform::identity(), {20, 10}, {{{10, 2}, red}, {{10, 8}, blue}}},
        {"a quarter turn clockwise",
         gfx::AffineTransform::rotation(std::numbers::pi / 2),
         {10, 20},
         {{{8, 10}, red}, {{2, 10}, blue}}},
        {"half a turn",
         gfx::AffineTransform::rotation(std::numbers::pi),
         {20, 10},
         {{{10, 2}, blue}, {{10, 8}, red}}},
        {"doubled", gfx::AffineTransform::scaling(2, 2), {40, 20}, {{{20, 4}, red}, {{20, 16}, blue}}},
        {"moved right",
         gfx::AffineTransform::translation(6, 0),
         {20, 10},
         {{{3, 2}, clear}, {{10, 8}, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = UIImage::imageRotateByTransform(*source, c.transform);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->scale(), 2);
        // Sine and cosine of pi / 2 and pi are not exact in floating point, so the size can miss a
        // whole number by a tiny amount.
        EXPECT_NEAR(result->size().width, c.size.width, 1e-9);
        EXPECT_NEAR(result->size().height, c.size.height, 1e-9);
        for (const auto& [point, colour] : c.expected) {
            // The expected points are in the result's points and the result has scale 2, so the
            // point 8,10 is read at pixel 16,20.
            const Color pixel =
                result->colorAtPixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
            // For a clear point only alpha is compared, because the colour parts of a transparent
            // pixel carry no meaning.
            EXPECT_TRUE(colour.alpha() == 0 ? pixel.alpha() < 0.02 : sameColour(pixel, colour))
                << pixel << " at " << point.x << "," << point.y;
        }
    }
    // A horizontal scale of 0 leaves a box without width, and the answer is then null instead of
    // an empty image.
    EXPECT_EQ(UIImage::imageRotateByTransform(*source, gfx::AffineTransform::scaling(0, 1)), nullptr);
}

// ---- loading an image view from an address -------------------------------------------------

class LoadImageFromURLTest : public velmora::test::StandinServerTest {
protected:
    // The base class comes first because address() needs its server. Scale 2 is set before
    // anything is decoded, and the cached-entry test expects to find it on the image.
    void SetUp() override {
        StandinServerTest::SetUp();
        home_ = std::make_unique<velmora::test::TempHome>();
        fnd::Device::setScale(2);
        view_ = fnd::make<ui::ImageView>();
        placeholder_ = gfx::Image::filled({4, 4}, Color::grayColor());
    }
    // Undoes SetUp in reverse. The view is released and the main loop reset while the temporary
    // home and the server still exist, and the server goes last.
    void TearDown() override {
        view_.reset();
        fnd::MainLoop::main().reset();
        home_.reset();
        fnd::Device::resetForTests();
        StandinServerTest::TearDown();
    }

    // Paths are passed without a leading slash because the base address already ends with one; the
    // server itself files them under names such as "/spot.png".
    std::string address(const std::string& path) { return server().baseAddress() + path; }
    // The placeholder is ruled out by pointer and not by colour, so the wait cannot end on it. A
    // false result means the loop gave up before the picture came.
    bool pumpUntilShows(const Color& colour) {
        return fnd::MainLoop::main().pumpUntil([&] {
            return view_->image() && view_->image() != placeholder_ &&
                   sameColour(middleOf(*view_->image()), colour);
        });
    }

    std::unique_ptr<velmora::test::TempHome> home_;
    std::shared_ptr<ui::ImageView> view_;
    std::shared_ptr<gfx::Image> placeholder_;
};

TEST_F(LoadImageFromURLTest, ACachedEntryShowsAtOnceWithoutARequest) {
    FTWCache::setObject(pngOf(Color::greenColor()), "spot-42");
    UIImageView::loadImageFromURL(view_, address("spot.png"), placeholder_, "spot-42");
    // The main loop has not run since the call, so the picture must have been set inside
    // loadImageFromURL itself.
    ASSERT_TRUE(view_->image());
    EXPECT_TRUE(sameColour(middleOf(*view_->image()), Color::greenColor()));
    EXPECT_EQ(view_->image()->scale(), 2);
    EXPECT_EQ(UIImageView::imageURL(*view_), std::nullopt);
    // Gives any work queued by the call a chance to run, since a request count taken earlier could
    // be zero merely because nothing had started.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(server().requestCount("/spot.png"), 0u);
}

TEST_F(LoadImageFromURLTest, ALoadShowsThePlaceholderThenTheImageAndKeepsIt) {
    server().setReply("/spot.png",
                      standin::Reply{.body = pngOf(Color::blueColor()), .contentType = "image/png"});
    UIImageView::loadImageFromURL(view_, address("spot.png"), placeholder_, "spot-7");
    EXPECT_EQ(view_->image(), placeholder_);
    // imageURL holds the address only while a load is under way. It is empty again once the
    // picture shows, and the tests below use that as the sign that a load has ended.
    EXPECT_EQ(UIImageView::imageURL(*view_), address("spot.png"));
    ASSERT_TRUE(pumpUntilShows(Color::blueColor()));
    EXPECT_EQ(UIImageView::imageURL(*view_), std::nullopt);
    // The cache holds the bytes as the server sent them, not a decoded or re-encoded image.
    EXPECT_EQ(FTWCache::objectForKey("spot-7"), pngOf(Color::blueColor()));
}

TEST_F(LoadImageFromURLTest, TheLatestLoadOfAViewWins) {
    server().setReply("/first.png",
                      standin::Reply{.body = pngOf(Color::redColor()), .contentType = "image/png"});
    server().setReply("/second.png",
                      standin::Reply{.body = pngOf(Color::greenColor()), .contentType = "image/png"});
    // Holding the second reply fixes the order of arrival: the first load is sure to end while the
    // view already belongs to the second. Without the hold either could win the race, and the test
    // would prove nothing.
    server().injectFault("/second.png", standin::Fault{.held = true, .times = 1});
    UIImageView::loadImageFromURL(view_, address("first.png"), placeholder_, "first");
    UIImageView::loadImageFromURL(view_, address("second.png"), placeholder_, "second");
    // The first load ends first, while the view waits for the second.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return FTWCache::objectForKey("first").has_value(); }));
    // The cache entry may appear before the rest of the first load's completion has run. This lets
    // it finish, so a wrong change of picture would be visible to the next check. The overtaken
    // load still fills the cache under its own key.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(view_->image(), placeholder_) << "the first picture never shows";
    ASSERT_TRUE(velmora::test::releaseOnceHeld(server()));
    ASSERT_TRUE(pumpUntilShows(Color::greenColor()));
    // One more round after the green picture shows, to catch a late callback that would replace it
    // or bring the address back.
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(sameColour(middleOf(*view_->image()), Color::greenColor()));
    EXPECT_EQ(UIImageView::imageURL(*view_), std::nullopt);
}

TEST_F(LoadImageFromURLTest, WhatIsNotAnImageLeavesThePlaceholderAndTheCacheAlone) {
    struct Case {
        const char* what;
        std::string url;
    };
    server().setReply("/missing.png",
                      standin::Reply{.status = 404, .body = "not here", .contentType = "text/plain"});
    for (const Case& c : std::vector<Case>{{"an error page", address("missing.png")},
                                           {"no server", "http://127.0.0.1:1/spot.png"},
                                           {"no address at all", "not a url"}}) {
        SCOPED_TRACE(c.what);
        UIImageView::loadImageFromURL(view_, c.url, placeholder_, "broken");
        // A failed load changes neither the picture nor the cache, so the cleared imageURL is the
        // only sign that it is over. It has to be cleared for a 404, for a refused connection and
        // for text that is no address at all.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !UIImageView::imageURL(*view_); }));
        EXPECT_EQ(view_->image(), placeholder_);
        EXPECT_EQ(FTWCache::objectForKey("broken"), std::nullopt);
    }
    // A broken cache entry does not replace the placeholder either.
    FTWCache::setObject("garbage", "broken");
    // The key now has an entry, but its bytes do not decode. The check follows directly, before
    // the loop runs, so it covers what the call does with the bad entry and not the outcome of a
    // later request.
    UIImageView::loadImageFromURL(view_, address("missing.png"), placeholder_, "broken");
    EXPECT_EQ(view_->image(), placeholder_);
}

TEST_F(LoadImageFromURLTest, AViewThatGoesAwayIsLeftAlone) {
    server().setReply("/spot.png",
                      standin::Reply{.body = pngOf(Color::blueColor()), .contentType = "image/png"});
    // The delay keeps the load in flight while the view is released on the lines below.
    server().injectFault("/spot.png", standin::Fault{.delaySeconds = 0.1});
    UIImageView::loadImageFromURL(view_, address("spot.png"), placeholder_, "gone");
    view_.reset();
    // The load is not tied to the life of the view: it runs to its end and still stores the
    // picture for the next view that wants it.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return FTWCache::objectForKey("gone").has_value(); }));
    // A condition that is never true turns pumpUntil into a plain wait of 0.05 seconds, in which
    // callbacks meant for the vanished view can still run.
    fnd::MainLoop::main().pumpUntil([] { return false; }, 0.05);

    // A new view that happens to live where the old one did remembers nothing.
    view_ = fnd::make<ui::ImageView>();
    EXPECT_EQ(UIImageView::imageURL(*view_), std::nullopt);
}

// ---- tagged connections -----------------------------------------------------------------------

class RecordingDelegate : public TaggedURLConnectionDelegate {
public:
    // Tag, outcome and body go into a single string, so comparing the vector checks at once who
    // reported, how it ended and what arrived.
    void connectionDidFinishLoading(TaggedURLConnection& connection) override {
        events.push_back(connection.tag() + " finished " + connection.request()->responseData());
    }
    void connectionDidFailWithError(TaggedURLConnection& connection, const net::HttpError&) override {
        events.push_back(connection.tag() + " failed");
    }
    std::vector<std::string> events;
};

class TaggedURLConnectionTest : public velmora::test::StandinServerTest {
protected:
    void TearDown() override {
        fnd::MainLoop::main().reset();
        StandinServerTest::TearDown();
    }
    std::shared_ptr<net::HttpRequest> request(const std::string& path) {
        return net::HttpRequest::make(server().baseAddress() + path);
    }
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(TaggedURLConnectionTest, OneDelegateTellsItsConnectionsApartByTag) {
    server().setReply("/a", standin::Reply{.body = "alpha", .contentType = "text/plain"});
    // A status of 500 still counts as finished and brings its body along. Only the third
    // connection, which gets no response at all, ends as failed.
    server().setReply("/b", standin::Reply{.status = 500, .body = "beta", .contentType = "text/plain"});
    auto first = TaggedURLConnection::initWithRequest(request("a"), delegate_, true, "first");
    auto second = TaggedURLConnection::initWithRequest(request("b"), delegate_, true, "second");
    auto third = TaggedURLConnection::initWithRequest(net::HttpRequest::make("http://127.0.0.1:1/none"),
                                                      delegate_, true, "third");
    // The test gives up its handles before the loop has run, so a started connection has to stay
    // alive without them until it has reported.
    first.reset();
    second.reset();
    third.reset();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate_->events.size() == 3; }));
    // Three independent connections may end in any order. Sorting makes the comparison depend only
    // on what was reported.
    std::sort(delegate_->events.begin(), delegate_->events.end());
    EXPECT_EQ(delegate_->events,
              (std::vector<std::string>{"first finished alpha", "second finished beta", "third failed"}));
}

TEST_F(TaggedURLConnectionTest, StartingLaterCancellingAndAGoneDelegate) {
    server().setReply("/a", standin::Reply{.body = "alpha", .contentType = "text/plain"});
    auto later = TaggedURLConnection::initWithRequest(request("a"), delegate_, false, "later");
    EXPECT_FALSE(later->isRunning());
    EXPECT_EQ(server().requestCount("/a"), 0u);
    // The tag is changed after creation, and the event carries the new one, so the delegate sees
    // the tag as it stands when the report comes.
    later->setTag("renamed");
    later->start();
    EXPECT_TRUE(later->isRunning());
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !delegate_->events.empty(); }));
    EXPECT_EQ(delegate_->events, std::vector<std::string>{"renamed finished alpha"});
    EXPECT_FALSE(later->isRunning());

    // Slows the reply so that the request is still under way when cancel is called and when the
    // second delegate is released.
    server().injectFault("/a", standin::Fault{.delaySeconds = 0.2});
    auto cancelled = TaggedURLConnection::initWithRequest(request("a"), delegate_, true, "cancelled");
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isRunning());
    auto orphaned = std::make_shared<RecordingDelegate>();
    auto unheard = TaggedURLConnection::initWithRequest(request("a"), orphaned, true, "unheard");
    // With its delegate gone, this connection cannot announce its end through events, so the test
    // keeps the request and watches that.
    const auto unheardRequest = unheard->request();
    orphaned.reset();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return unheardRequest->isFinished(); }));
    fnd::MainLoop::main().runPending();
    // The single event is still the one from the renamed connection. Neither the cancelled
    // connection nor the unheard one has added to it.
    EXPECT_EQ(delegate_->events.size(), 1u);
    EXPECT_FALSE(unheard->isRunning());
    // Without a request there is nothing to run, so no connection is made even though an immediate
    // start was asked for.
    EXPECT_EQ(TaggedURLConnection::initWithRequest(nullptr, delegate_, true, "none"), nullptr);
}

} // namespace image_operations_test
