/*
 * Asks a running server for banner ads and follows the answer down to the image itself, which is
 * fetched over plain HTTP and decoded with readPng. A second test walks through sizes and sponsor
 * tags to see which picture is chosen. The PNG encoder is also tested without a server, since the
 * banners depend on it refusing pixel data that does not fit.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "StandinRest.h"
#include "tools/standin-server/AdService.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/PngWriter.h"

namespace ad_service_test {

using standin::Envelope;
using standin_rest::statusOf;

using standin_rest::readPng;

class AdServiceTest : public standin_rest::SignedInTest {};

TEST_F(AdServiceTest, BannerPointsAtARealPngOnTheServer) {
    auto reply = asGuest("ad", "getBannerAd", {{"what", "_320x45"}});
    ASSERT_EQ(statusOf(reply), Envelope::success);
    std::string imageUrl = reply["banner"]["image_url"].get<std::string>();
    EXPECT_EQ(imageUrl.rfind(server().baseAddress(), 0), 0u) << imageUrl;
    EXPECT_EQ(reply["banner"]["href"].get<std::string>().rfind("http://", 0), 0u);

    auto client = standin_rest::clientFor(server().port());
    // The base address ends in a slash. Cutting one character less than its length keeps that
    // slash, so the client gets an absolute path such as /images/ads/house_320x45.png.
    auto image = client.Get(imageUrl.substr(server().baseAddress().size() - 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    auto facts = readPng(image->body);
    ASSERT_TRUE(facts) << "not a valid PNG";
    EXPECT_EQ(facts->width, 320u);
    EXPECT_EQ(facts->height, 45u);
    EXPECT_EQ(facts->colourType, 2) << "RGB";
    // That makes (960 + 1) * 45 = 43245 bytes.
    EXPECT_EQ(facts->pixelBytes, (320u * 3 + 1) * 45) << "one filter byte and three bytes a pixel per row";
}

TEST_F(AdServiceTest, SponsorsGetTheirOwnBannerAndUnknownSizesNone) {
    struct Case {
        const char* what;
        const char* image; // nullptr: no banner
    };
    // The size decides whether there is a banner at all, and the tag after the comma which one. An
    // unknown tag falls back to the house banner, while an unknown or empty size gives noData.
    for (const Case& test :
         {Case{"_320x45", "house_320x45"}, Case{"_320x45,_ondrel", "ondrel_320x45"},
          Case{"_320x45,_pasquil", "pasquil_320x45"}, Case{"_320x45,_marvento", "marvento_320x45"},
          Case{"_320x45,_fish", "fish_320x45"}, Case{"_320x45,_unheard", "house_320x45"},
          Case{"_728x90", nullptr}, Case{"", nullptr}}) {
        SCOPED_TRACE(test.what);
        auto reply = asGuest("ad", "getBannerAd", {{"what", test.what}});
        if (!test.image) {
            EXPECT_EQ(statusOf(reply), Envelope::noData);
            EXPECT_FALSE(reply.contains("banner"));
            continue;
        }
        EXPECT_EQ(statusOf(reply), Envelope::success);
        std::string url = reply["banner"]["image_url"].get<std::string>();
        EXPECT_NE(url.find(std::string("/images/ads/") + test.image + ".png"), std::string::npos) << url;
    }
}

TEST(PngWriterTest, RefusesPixelsThatDoNotFitTheSize) {
    // A 2 by 2 RGB picture needs 2 * 2 * 3 = 12 bytes, so 11 is one short.
    EXPECT_FALSE(standin::PngWriter::rgb(2, 2, std::vector<std::uint8_t>(11)));
    EXPECT_FALSE(standin::PngWriter::rgb(0, 2, {}));
    auto tiny = standin::PngWriter::rgb(1, 1, {255, 0, 0});
    ASSERT_TRUE(tiny);
    auto facts = readPng(*tiny);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->pixelBytes, 4u);
}

} // namespace ad_service_test
