/*
 * Asks a running server for legend pictures over HTTP and judges them from outside. Size is read
 * from the PNG header, and content is judged by comparing whole response bodies: equal bytes mean
 * the same picture, different bytes mean that a parameter had an effect. The byte comparisons rely
 * on the same request being drawn the same way each time. Requests that cannot be drawn must be
 * refused in both the HTTP status and the JSON body.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "StandinClient.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/LegendService.h"
#include "tools/standin-server/Server.h"

namespace legend_service_test {

// Width and height from a PNG's header, or (0, 0) for anything else.
std::pair<std::uint32_t, std::uint32_t> legendPngSize(const std::string& bytes) {
    // The signature takes 8 bytes, the first chunk's length and type another 8, then come width at
    // 16 and height at 20, so 24 bytes are the least that can be read.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    auto word = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // PNG numbers have their high byte first: 00 00 02 C6 gives 2 * 256 + 198 = 710.
            // Without the cast a byte such as C6 could be negative where char is signed, and would
            // spoil the higher bits.
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

class LegendServiceTest : public velmora::test::StandinServerTest {
protected:
    httplib::Result get(const std::string& query) {
        auto client = standin_rest::clientFor(server().port());
        return client.Get("/krengine/rest/map/getLegend?" + query);
    }
};

TEST_F(LegendServiceTest, EveryScaleIsAPictureOfTheAskedPixels) {
    std::set<std::string> pictures;
    for (const auto& name : standin::LegendService::legendNames()) {
        SCOPED_TRACE(name);
        const auto answer = get("legend=" + name +
                                "&width=710&height=80&units_wind=kts&color_bg=transparent&color_font=ffffff&"
                                "font_size=16&image_format=png&tl_token=x");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(legendPngSize(answer->body), std::make_pair(710u, 80u));
        // The set drops equal pictures, so two scales that look alike would leave fewer than five.
        pictures.insert(answer->body);
    }
    EXPECT_EQ(pictures.size(), 5u) << "each scale is drawn in its own colours";

    const auto knots = get("legend=wind&width=300&height=40&units_wind=kts");
    const auto kph = get("legend=wind&width=300&height=40&units_wind=kph");
    ASSERT_TRUE(knots && kph);
    EXPECT_NE(knots->body, kph->body) << "the wind values follow the unit";
    for (const char* legend : {"sst", "air-temp"}) {
        SCOPED_TRACE(legend);
        const std::string query = std::string("legend=") + legend + "&width=300&height=40";
        const auto plain = get(query);
        const auto celsius = get(query + "&units_temp=c");
        const auto fahrenheit = get(query + "&units_temp=f");
        ASSERT_TRUE(plain && celsius && fahrenheit);
        EXPECT_EQ(plain->body, celsius->body) << "degrees Celsius unless asked otherwise";
        EXPECT_NE(celsius->body, fahrenheit->body) << "the temperatures follow the unit";
    }
    const auto opaque = get("legend=sst&width=300&height=40&color_bg=202020");
    ASSERT_TRUE(opaque);
    EXPECT_EQ(legendPngSize(opaque->body), std::make_pair(300u, 40u));
}

TEST_F(LegendServiceTest, WhatCannotBeDrawnIsRefused) {
    // Each query has one thing wrong, so that a refusal can be put down to that parameter.
    const char* const queries[] = {
        "legend=waves&width=300&height=40",
        "width=300&height=40",
        "legend=wind&width=0&height=40",
        "legend=wind&width=300&height=5000",
        "legend=wind&width=abc&height=40",
        "legend=wind&width=300&height=40&units_wind=furlongs",
        "legend=sst&width=300&height=40&units_temp=kelvin",
        "legend=wind&width=300&height=40&color_font=purple",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const auto answer = get(query);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        const auto body = nlohmann::json::parse(answer->body, nullptr, false);
        // A missing status code reads as 0 and so cannot pass for the expected 12.
        EXPECT_EQ(body["status"].value("status_code", 0), 12);
    }
}

} // namespace legend_service_test
