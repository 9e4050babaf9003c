#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/TLConfig.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/LogCapture.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/Server.h"

namespace {

using Expected = std::map<std::string, std::optional<fnd::Value>>;

// Every setting the document can reach, stored before each case, so that a
// case shows what it overwrites, removes and leaves alone.
const std::map<std::string, fnd::Value> kStoredBefore{
    {"tl_get_wind_meter", "https://old.example/get"},
    {"tl_support_url", "https://old.example/support"},
    {"tl_cal_version", 1},
    {"tl_cal_type", 1},
    {"tl_cal_b", 0.5},
    {"tl_cal_d", 0.25},
    {"tl_text_not_connected_line1", "old line"},
    {"tl_ano_debug_mode", false},
};

class TLConfigTest : public testing::Test {
protected:
    // Puts back only the keys in kStoredBefore. Something else a case stores, such as
    // tl_text_not_connected_line2, is still there when the next case starts, so a new case should
    // list only keys whose earlier state it knows.
    void storeOldSettings() {
        const auto settings = KRAPI::userDefaults();
        for (const auto& [key, value] : kStoredBefore) {
            settings->setObject(key, value);
        }
    }

    // std::nullopt means that the key must be absent. Keys a case does not list are not checked.
    void expectSettings(const Expected& expected) {
        const auto settings = KRAPI::userDefaults();
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(settings->objectForKey(key), value) << key;
        }
    }

    velmora::test::TempHome home_;
};

// Four outcomes have to be told apart. A group missing from the document leaves its settings
// alone, a key missing from a group that is present removes its setting, a value of the wrong type
// keeps the old one, and a good value replaces it. So {"version": 4} as the calibration group
// stores 4 and removes tl_cal_d.
TEST_F(TLConfigTest, TheDocumentIsCopiedValueByValue) {
    struct Case {
        const char* name;
        std::string document;
        Expected expected;
    };
    const std::vector<Case> cases{
        {"only a calibration group",
         R"json({"calibration": {"version": 3, "type": 2, "a": 1, "b": 2.5, "c": 0, "d": -1}})json",
         {{"tl_cal_version", 3},
          {"tl_cal_type", 2},
          {"tl_cal_b", 2.5},
          {"tl_cal_d", -1},
          {"tl_get_wind_meter", "https://old.example/get"},
          {"tl_text_not_connected_line1", "old line"}}},
        {"a missing key removes its setting",
         R"json({"calibration": {"version": 4}, "text": {"notConnectedLine2": "two"}, "debug_mode": null})json",
         {{"tl_cal_version", 4},
          {"tl_cal_d", std::nullopt},
          {"tl_text_not_connected_line1", std::nullopt},
          {"tl_text_not_connected_line2", "two"},
          {"tl_ano_debug_mode", std::nullopt}}},
        {"wrong-typed values are ignored",
         R"json({"calibration": {"version": "three", "type": [1], "b": "0.7", "d": 0.5},
             "text": {"notConnectedLine1": 7}, "debug_mode": "yes"})json",
         {{"tl_cal_version", 1},
          {"tl_cal_type", 1},
          {"tl_cal_b", 0.5},
          {"tl_cal_d", 0.5},
          {"tl_text_not_connected_line1", "old line"},
          {"tl_ano_debug_mode", false}}},
        {"only web links are taken",
         R"json({"urls": {"getWindMeter": "javascript:alert(1)", "support": "HTTPS://help.example/wind",
                      "premiumPartners": "file:///etc/passwd", "developerInquiry": "http://",
                      "becomeRetailer": "velmora://freeSignUp"}})json",
         {{"tl_get_wind_meter", "https://old.example/get"},
          {"tl_support_url", "HTTPS://help.example/wind"},
          {"tl_premium_partners", std::nullopt},
          {"tl_developer_inquiry", std::nullopt},
          {"tl_get_become_retailer", std::nullopt}}},
        {"a group that is not an object stops the copy there",
         R"json({"urls": {"support": "https://new.example/s"}, "calibration": {"version": 9}, "text": "broken",
             "debug_mode": true})json",
         {{"tl_support_url", "https://new.example/s"},
          {"tl_get_wind_meter", std::nullopt},
          {"tl_cal_version", 9},
          {"tl_text_not_connected_line1", "old line"},
          {"tl_ano_debug_mode", false}}},
        {"a list at the top", R"json([{"calibration": {"version": 9}}])json", {{"tl_cal_version", 1}}},
        {"not JSON", "<html>gateway timeout</html>", {{"tl_cal_version", 1}, {"tl_cal_d", 0.25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to run before every document, since the previous case has overwritten or removed
        // some of these settings.
        storeOldSettings();
        TLConfig::fetchedData(c.document);
        expectSettings(c.expected);
    }

    // Written to disk, not only kept in memory.
    fnd::SettingsSuite reread(KRAPI::userDefaults()->filePath());
    EXPECT_EQ(reread.objectForKey("tl_support_url"), fnd::Value("https://new.example/s"));
}

class TLConfigFetchTest : public velmora::test::StandinServerTest {
protected:
    velmora::test::TempHome home_;
};

// Follows a document all the way from the server into the settings. The refused values have old
// ones stored beforehand, so the test can see that these survive a fetch that otherwise succeeds.
TEST_F(TLConfigFetchTest, TheDocumentComesFromTheConfigurationHost) {
    auto service = server().service<standin::OnsiteReportService>();
    ASSERT_TRUE(service);
    // Must be set before the fetch starts. The "data:" link and the text given for "a" are the two
    // values that have to be refused.
    service->setConfigDocument(R"json({"urls": {"getWindMeter": "data:text/html,hello",
                                            "support": "https://help.example/wind"},
                                   "calibration": {"version": 5, "a": "wrong"}})json");
    // 0.125 is exact in binary, so it can be compared with == after being stored.
    KRAPI::userDefaults()->setObject("tl_cal_a", 0.125);
    KRAPI::userDefaults()->setObject("tl_get_wind_meter", "https://old.example/get");
    EXPECT_EQ(TLConfig::configAddress(), server().baseAddress() + "anemometer_config.json");

    TLConfig::getAnoConfig();
    // getAnoConfig returns before the answer is in. Version 5 is not stored beforehand, so seeing
    // it means the document has been copied, and the other settings are read only after that.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [] { return KRAPI::userDefaults()->integerForKey("tl_cal_version") == 5; }));
    const auto settings = KRAPI::userDefaults();
    EXPECT_EQ(settings->stringForKey("tl_support_url"), "https://help.example/wind");
    EXPECT_EQ(settings->stringForKey("tl_get_wind_meter"), "https://old.example/get") << "not a web link";
    EXPECT_EQ(settings->doubleForKey("tl_cal_a"), 0.125) << "not a number";
    // Exactly one request shows that the fetch went to this server and was not repeated.
    EXPECT_EQ(server().requestCount(standin::OnsiteReportService::kConfigDocumentPath), 1u);
}

// An error status, an unreadable body and a dropped connection must all leave the stored version
// at 1. Because nothing changes in the settings, the test waits for a log line instead.
TEST_F(TLConfigFetchTest, AFaultyAnswerStoresNothing) {
    const std::string path = standin::OnsiteReportService::kConfigDocumentPath;
    const std::vector<std::pair<const char*, standin::Fault>> cases{
        {"error status", standin::Fault{.httpStatus = 503}},
        {"malformed body", standin::Fault{.malformedBody = true}},
        {"dropped connection", standin::Fault{.dropConnection = true}},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        KRAPI::userDefaults()->setObject("tl_cal_version", 1);
        // Removes the fault of the previous round, so that only the one named by this case is in
        // effect.
        server().clearFaults();
        server().injectFault(path, fault);
        // Created anew in each round and before the fetch, so a "config: " line from an earlier
        // round cannot end the wait too soon.
        velmora::test::LogCapture console;
        TLConfig::getAnoConfig();
        // Each way out of the fetch says why it stored nothing.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
            for (const auto& line : console.lines()) {
                if (line.find("config: ") != std::string::npos) {
                    return true;
                }
            }
            return false;
        }));
        // Checked only after the log line, since before it the value would be 1 simply because no
        // answer had come yet.
        EXPECT_EQ(KRAPI::userDefaults()->integerForKey("tl_cal_version"), 1);
    }
    server().clearFaults();
}

// The host can be replaced without changing the server address used elsewhere, and clearing the
// setting brings that address back.
TEST_F(TLConfigFetchTest, TheConfigurationHostIsASettingOfItsOwn) {
    // Runs however the test ends, so the replaced host does not carry over into other tests.
    fnd::ScopeGuard forget([] { fnd::AppConfig::setValue("config_host", nullptr); });
    // Nothing is fetched from this address; only the way it is put together is checked. It has no
    // closing slash, so configAddress has to add one before the file name.
    fnd::AppConfig::setValue("config_host", "http://127.0.0.1:9/kit");
    EXPECT_EQ(TLConfig::configAddress(), "http://127.0.0.1:9/kit/anemometer_config.json");
    fnd::AppConfig::setValue("config_host", nullptr);
    EXPECT_EQ(TLConfig::configAddress(), server().baseAddress() + "anemometer_config.json");
}

} // namespace
