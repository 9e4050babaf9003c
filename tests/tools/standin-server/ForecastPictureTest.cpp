#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

#include "StandinRest.h"
#include "platform/foundation/Clock.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastPicture.h"

namespace forecast_picture_test {

using standin::Envelope;
using standin::ForecastPicture;
using standin_rest::Params;
using standin_rest::readPng;

struct Answer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// Builds on the signed-in fixture because every query sent from here carries a guest token.
class ForecastPictureTest : public standin_rest::SignedInTest {
protected:
    // The client's query for a 200 by 150 picture of San Francisco Bay,
    // with `changes` replacing or adding keys.
    Answer picture(const Params& changes = {}) {
        Params params = {{"centerLat", "37.8"},   {"centerLon", "-122.45"},  {"zoom", "8"}, {"width", "200"},
                         {"height", "150"},       {"model_id", "-1"},        {"date", ""},  {"type", "1"},
                         {"image_format", "png"}, {"tl_token", guestToken()}};
        // Replaces in place where the key exists, so a changed query never holds the same key
        // twice; an unknown key goes to the end.
        for (const auto& [key, value] : changes) {
            bool replaced = false;
            for (auto& [oldKey, oldValue] : params) {
                if (oldKey == key) {
                    oldValue = value;
                    replaced = true;
                }
            }
            if (!replaced) {
                params.emplace_back(key, value);
            }
        }
        std::string target = "/krengine/rest/map/getForecastMap?format=raw";
        for (const auto& [key, value] : params) {
            // The encoding matters for dates: a bare + in "+0000" would be read as a space in a
            // query.
            target += "&" + key + "=" + httplib::detail::encode_query_param(value);
        }
        auto client = standin_rest::clientFor(server().port());
        auto answer = client.Get(target);
        if (!answer) {
            // The empty Answer returned after this has status 0, so a caller that expects 200 or
            // 400 fails as well.
            ADD_FAILURE() << "no reply";
            return {};
        }
        return {answer->status, answer->get_header_value("Content-Type"), answer->body};
    }
};

TEST(ForecastPictureTimeTest, StepTimesAreReadWithTheirOffset) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // 2015-06-01 00:00:00 UTC.
    constexpr double midnight = 1433116800.0;
    // Local times are moved back to UTC: 17:00 at -0700 is 17 + 7 = 24:00, the midnight above. An
    // offset may be written +hhmm, +hh:mm or +hh, and a text with none counts as UTC. A zone name,
    // a one-digit offset, month 13 or a missing time of day gives no value.
    const Case cases[] = {
        {"2015-06-01 00:00:00+0000", midnight},  {"2015-05-31 17:00:00-0700", midnight},
        {"2015-06-01 09:00:00+09:00", midnight}, {"2015-05-31 16:00:00-08", midnight},
        {"2015-06-01 00:00:00", midnight},       {"2015-06-01", std::nullopt},
        {"2015-13-01 00:00:00", std::nullopt},   {"2015-06-01 00:00:00 PDT", std::nullopt},
        {"2015-06-01 00:00:00+7", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ForecastPicture::parseStepTime(c.text), c.seconds);
    }
}

TEST_F(ForecastPictureTest, APictureCoversTheAskedViewForEachParameterAndStep) {
    const Answer wind = picture();
    ASSERT_EQ(wind.status, 200);
    EXPECT_EQ(wind.contentType, "image/png");
    const auto facts = readPng(wind.body);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 200u);
    EXPECT_EQ(facts->height, 150u);
    EXPECT_EQ(facts->colourType, 2) << "every place of the bay has a model: nothing is transparent";

    EXPECT_NE(picture({{"type", "5"}}).body, wind.body) << "temperature is another picture";
    const double now = fnd::Clock::now();
    // A whole hour, counted from the start of the current one: at 10:40 this is 22:00.
    const double later = std::floor(now / 3600.0) * 3600.0 + 12 * 3600.0;
    char date[32];
    const std::time_t seconds = static_cast<std::time_t>(later);
    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S+0000", std::gmtime(&seconds));
    EXPECT_NE(picture({{"date", date}}).body, wind.body) << "twelve hours on the wind has changed";
    EXPECT_EQ(picture().body, wind.body) << "the same address gives the same picture";

    // The coastal model does not reach the middle of the Atlantic.
    const auto atlantic =
        readPng(picture({{"centerLat", "0"}, {"centerLon", "-30"}, {"model_id", "7"}}).body);
    ASSERT_TRUE(atlantic);
    EXPECT_EQ(atlantic->colourType, 6) << "places without the model stay transparent";
}

// Each row spoils one key of a query that otherwise works, so the refusal can only come from that
// key.
TEST_F(ForecastPictureTest, UnusableQueriesGetTheStatusWithHttp400) {
    const std::pair<const char*, Params> cases[] = {
        {"a latitude beyond the pole", {{"centerLat", "91"}}},
        {"no zoom", {{"zoom", "x"}}},
        {"a picture too large", {{"width", "5000"}}},
        {"no height", {{"height", "0"}}},
        {"an unknown parameter", {{"type", "9"}}},
        {"an unknown model", {{"model_id", "99"}}},
        {"a date that is no time", {{"date", "tomorrow"}}},
    };
    for (const auto& [name, changes] : cases) {
        SCOPED_TRACE(name);
        const Answer answer = picture(changes);
        EXPECT_EQ(answer.status, 400);
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing out of the loop.
        const auto reply = nlohmann::json::parse(answer.body, nullptr, false);
        EXPECT_NE(standin_rest::statusOf(reply), Envelope::success);
    }
}

} // namespace forecast_picture_test
