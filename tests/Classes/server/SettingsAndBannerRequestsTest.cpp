#include <gtest/gtest.h>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIAdGetBannerAdRequest.h"
#include "Classes/server/KRAPIGetDefaultUnits.h"
#include "Classes/server/KRAPIProfileUpdateUserSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace {

// Serves both kinds of request, whose answers share the same two counters. A test that mixed the
// kinds could not tell from the counts which one had answered.
class UnitsDelegate : public KRAPIGetDefaultUnitsDelegate, public KRAPIProfileUpdateUserSettingsDelegate {
public:
    void profileListRequestSucceeded(KRAPIGetDefaultUnits& request) override {
        ++successes;
        // The status is copied in the callback, which shows that it is already set when the
        // delegate is told of the success.
        status = request.statusCode();
    }
    void profileListRequestFailed() override { ++failures; }
    void updateUserSettingsSucceeded() override { ++successes; }
    void updateUserSettingsFailed() override { ++failures; }

    int successes = 0;
    int failures = 0;
    std::int64_t status = 0;
};

class BannerDelegate : public KRAPIAdGetBannerAdRequestDelegate {
public:
    void kestalAdsGetBannerReady(KRAPIAdGetBannerAdRequest&) override { ++ready; }
    int ready = 0;
};

class SettingsAndBannerRequestsTest : public velmora::test::StandinServerTest {
protected:
    // Gives false when the condition is not met, so callers wrap it in ASSERT_TRUE and stop before
    // they read results that have not arrived.
    bool pump(const std::function<bool()>& done) { return fnd::MainLoop::main().pumpUntil(done); }

    velmora::test::TempHome home;
};

TEST_F(SettingsAndBannerRequestsTest, DefaultUnitsOfALocale) {
    auto delegate = std::make_shared<UnitsDelegate>();
    auto request = KRAPIGetDefaultUnits::requestWithLocale("en-us", delegate);
    ASSERT_TRUE(pump([&] { return delegate->successes == 1; }));
    EXPECT_EQ(request->unitsDistance(), "mi");
    EXPECT_EQ(request->unitsSpeed(), "mph");
    EXPECT_EQ(request->unitsTemp(), "f");
    EXPECT_EQ(request->unitsHeight(), "ft");
    EXPECT_TRUE(request->receivedProfiles().empty());
    EXPECT_FALSE(request->manualRequest());

    auto sent = server().recordedRequests("/krengine/rest/profile/getDefaultSettings");
    ASSERT_EQ(sent.size(), 1u);
    // The locale goes out exactly as given, with its hyphen and lower case.
    EXPECT_EQ(sent[0].queryValue("code"), "en-us");
}

TEST_F(SettingsAndBannerRequestsTest, DefaultUnitsWithoutALocaleAskForEnUS) {
    auto delegate = std::make_shared<UnitsDelegate>();
    KRAPIGetDefaultUnits::requestWithLocale(std::nullopt, delegate);
    ASSERT_TRUE(pump([&] { return delegate->successes == 1; }));
    // The fallback is spelled "en_US", with an underscore, unlike the "en-us" that a caller passes
    // above.
    EXPECT_EQ(server().recordedRequests("/krengine/rest/profile/getDefaultSettings")[0].queryValue("code"),
              "en_US");
}

TEST_F(SettingsAndBannerRequestsTest, DefaultUnitsWithoutDataLeaveTheWordsUnset) {
    // The reply carries units_speed beside a status of 6. The request still reports a success and
    // hands on the status, but it leaves the unit unset, so a delegate has to look at the status
    // and not just at which callback came.
    server().setReply("/krengine/rest/profile/getDefaultSettings",
                      standin::Reply{200, R"({"status":{"status_code":6},"units_speed":"kts"})"});
    auto delegate = std::make_shared<UnitsDelegate>();
    auto request = KRAPIGetDefaultUnits::requestWithLocale("de-ch", delegate);
    ASSERT_TRUE(pump([&] { return delegate->successes == 1; }));
    EXPECT_EQ(delegate->status, 6);
    EXPECT_FALSE(request->unitsSpeed().has_value());
    EXPECT_TRUE(request->receivedProfiles().empty());
}

TEST_F(SettingsAndBannerRequestsTest, UserSettingsAreSentUncached) {
    auto delegate = std::make_shared<UnitsDelegate>();
    KRAPIProfileUpdateUserSettings::updateUserSettings("km", "kts", "c", delegate);
    // The same settings are sent a second time because an equal request is what a cache could
    // answer. Two recorded requests show that both reached the server.
    KRAPIProfileUpdateUserSettings::updateUserSettings("km", "kts", "c", delegate);
    ASSERT_TRUE(pump([&] { return delegate->successes == 2; }));
    const auto sent = server().recordedRequests("/krengine/rest/profile/updateUserSettings");
    ASSERT_EQ(sent.size(), 2u) << "never answered from the cache";
    EXPECT_EQ(sent[0].queryValue("units_distance"), "km");
    EXPECT_EQ(sent[0].queryValue("units_speed"), "kts");
    EXPECT_EQ(sent[0].queryValue("units_temp"), "c");
}

TEST(BannerKindTest, KindFollowsThePrimaryActivity) {
    // The match is exact, including case: "Kite" adds its own suffix to the size, while "kite"
    // gets the bare size, just like an unknown activity or none.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"Windsurf", "_320x45,_pasquil"},
        {"Kite", "_320x45,_ondrel"},
        {"Sail", "_320x45,_marvento"},
        {"Fish", "_320x45,_fish"},
        {"Other", "_320x45"},
        {std::nullopt, "_320x45"},
        {"kite", "_320x45"},
    };
    for (const auto& [activity, kind] : cases) {
        EXPECT_EQ(KRAPIAdGetBannerAdRequest::bannerKindForActivity(activity), kind)
            << activity.value_or("none");
    }
}

TEST_F(SettingsAndBannerRequestsTest, BannerLoadsItsImage) {
    // The activity has to be stored before the request is made, because the request takes no
    // activity as an argument and finds it in the settings.
    KRAPI::sharedKRAPI()->saveSettingsValue("Kite", "primaryActivity");
    auto delegate = std::make_shared<BannerDelegate>();
    auto request = KRAPIAdGetBannerAdRequest::requestWithDelegate(delegate);
    ASSERT_TRUE(pump([&] { return delegate->ready == 1; }));
    EXPECT_EQ(server().recordedRequests("/krengine/rest/ad/getBannerAd")[0].queryValue("what"),
              "_320x45,_ondrel");
    // The image is already there when the delegate is called, so no further pumping is needed.
    ASSERT_TRUE(request->adImage());
    EXPECT_GT(request->adImage()->size().width, 0);
    EXPECT_TRUE(request->adClickURL().has_value());
}

TEST_F(SettingsAndBannerRequestsTest, BannerWithoutBothFieldsSetsNothing) {
    const std::string image = server().baseAddress() + "banner.png";
    // The fields are set together or not at all. The second and third cases have a usable href,
    // yet the click address stays unset because the image address gives no image.
    const std::pair<const char*, std::string> cases[] = {
        {"null href",
         R"({"status":{"status_code":0},"banner":{"image_url":")" + image + R"(","href":null}})"},
        {"file address",
         R"({"status":{"status_code":0},"banner":{"image_url":"file:///etc/passwd","href":"http://x/"}})"},
        {"not an image", R"({"status":{"status_code":0},"banner":{"image_url":")" + server().baseAddress() +
                             R"(text","href":"http://x/"}})"},
    };
    // This address answers with status 200 but with plain text, so the third case fails at reading
    // the image and not at fetching it.
    server().setReply("/text", standin::Reply{.status = 200, .body = "hello", .contentType = "text/plain"});
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        // The cases send the same banner request, so without this the cached answer to one case
        // could hide the reply set for the next.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().setReply("/krengine/rest/ad/getBannerAd", standin::Reply{.status = 200, .body = body});
        auto delegate = std::make_shared<BannerDelegate>();
        auto request = KRAPIAdGetBannerAdRequest::requestWithDelegate(delegate);
        // The delegate is told that the banner is ready even when nothing was set, so it has to
        // check the image itself.
        ASSERT_TRUE(pump([&] { return delegate->ready == 1; }));
        EXPECT_FALSE(request->adImage());
        EXPECT_FALSE(request->adClickURL().has_value());
    }
}

} // namespace
