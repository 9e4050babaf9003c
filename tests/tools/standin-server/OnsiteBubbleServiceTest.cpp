/*
 * Asks the server for wind bubble images over HTTP and checks their pixel size, their dependence
 * on speed and direction, and the refusal of queries that make no picture. The size is read
 * straight from the PNG header, so no image decoder is needed.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "StandinClient.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/OnsiteBubbleService.h"
#include "tools/standin-server/Server.h"

namespace onsite_bubble_service_test {

using standin::OnsiteBubbleService;

// In a PNG the width and height sit at bytes 16 and 20, after the 8-byte signature and the length
// and type of the first chunk. Short or foreign data gives 0 by 0, which matches no expected size.
std::pair<std::uint32_t, std::uint32_t> bubblePngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    auto word = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // PNG numbers have their high byte first: 00 00 01 02 gives 258. The cast keeps bytes
            // above 0x7F from being sign-extended into the upper bits.
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

class OnsiteBubbleServiceTest : public velmora::test::StandinServerTest {
protected:
    httplib::Result get(const std::string& query) {
        auto client = standin_rest::clientFor(server().port());
        return client.Get(std::string(OnsiteBubbleService::kPath) + "?" + query);
    }
};

TEST_F(OnsiteBubbleServiceTest, TheBubbleIsDrawnAtTheScreensScale) {
    struct Case {
        const char* query;
        std::uint32_t scale;
    };
    // A query without sc must come out at scale 1, and zero speed and direction are valid values.
    const Case cases[] = {{"s=13&d=360", 1}, {"s=13&d=360&sc=2", 2}, {"s=0&d=0&sc=3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto answer = get(c.query);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(bubblePngSize(answer->body), std::make_pair(OnsiteBubbleService::kWidth * c.scale,
                                                              OnsiteBubbleService::kHeight * c.scale));
    }
    const auto north = get("s=12&d=0&sc=2");
    const auto south = get("s=12&d=180&sc=2");
    const auto faster = get("s=21&d=0&sc=2");
    // A result without a response is false and must not be dereferenced, so the three are checked
    // before their bodies are compared.
    ASSERT_TRUE(north && south && faster);
    EXPECT_NE(north->body, south->body) << "the arrow turns with the direction";
    EXPECT_NE(north->body, faster->body) << "the number is the speed";
}

TEST_F(OnsiteBubbleServiceTest, WhatCannotBeDrawnIsRefused) {
    // An empty sc is refused, although leaving sc out is allowed.
    for (const char* query :
         {"d=10", "s=10", "s=-1&d=10", "s=1000&d=10", "s=x&d=10", "s=10&d=10&sc=4", "s=1&d=1&sc="}) {
        SCOPED_TRACE(query);
        const auto answer = get(query);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
    }
}

} // namespace onsite_bubble_service_test
