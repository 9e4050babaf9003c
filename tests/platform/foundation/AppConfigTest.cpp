/*
 * Checks where AppConfig takes each setting from: a value set in code wins over an environment
 * variable, which wins over config.json. The fixture gives each of its tests a temporary resources
 * folder with a known file, and the last test reads the shipped one instead. AppConfig is static
 * state shared by the process, so it is reset around each fixture test, and variables that would
 * hide the file are removed first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Log.h"
#include "support/TemporaryResources.h"

using fnd::AppConfig;

namespace {

class AppConfigTest : public testing::Test {
protected:
    // Variables left in the developer's shell would beat the file written here, so they are
    // cleared before any read.
    void SetUp() override {
        for (const char* name :
             {"VELMORA_SERVER", "VELMORA_API_KEY", "VELMORA_IMAGE_HOST", "VELMORA_TILE_HOST"}) {
            unsetenv(name);
        }
        AppConfig::reset();
        resources.write("config.json", R"({"server_base_address": "http://10.0.0.1:9000/api",
            "api_key": "11111111-2222-3333-4444-555555555555", "image_host": "", "tile_host": "http://tiles/",
            "analytics_id": "VM-1", "radar_host": "http://radar/", "ad_slot_count": 3})");
    }
    // A setter's value outlives the test that made it, because AppConfig is static; the reset
    // drops it.
    void TearDown() override {
        unsetenv("VELMORA_SERVER");
        unsetenv("VELMORA_RADAR_HOST");
        AppConfig::reset();
    }

    velmora::test::TemporaryResources resources;
};

TEST_F(AppConfigTest, ReadsConfigFile) {
    EXPECT_EQ(AppConfig::serverBaseAddress(), "http://10.0.0.1:9000/api/");
    EXPECT_EQ(AppConfig::apiKey(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(AppConfig::tileHost(), "http://tiles/");
    // An empty host means the server itself.
    EXPECT_EQ(AppConfig::imageHost(), "http://10.0.0.1:9000/api/");
    EXPECT_EQ(AppConfig::webHost(), "http://10.0.0.1:9000/api/");
    AppConfig::setWebHost("http://web.example/site");
    EXPECT_EQ(AppConfig::webHost(), "http://web.example/site/") << "a final slash is added";
    EXPECT_EQ(AppConfig::analyticsId(), "VM-1");
    EXPECT_EQ(AppConfig::text("radar_host"), "http://radar/");
    // The JSON number comes back as a number, not as text.
    EXPECT_EQ(AppConfig::value("ad_slot_count"), fnd::Value(3));
    EXPECT_EQ(AppConfig::value("missing"), std::nullopt);
}

TEST_F(AppConfigTest, NamedHostFallsBackToTheWebHostWithoutFinalSlash) {
    EXPECT_EQ(AppConfig::hostOrWebHost("radar_host"), "http://radar");
    EXPECT_EQ(AppConfig::hostOrWebHost("community_host"), "http://10.0.0.1:9000/api");
    // Both final slashes go, not just one.
    AppConfig::setValue("community_host", fnd::Value("http://community.example//"));
    EXPECT_EQ(AppConfig::hostOrWebHost("community_host"), "http://community.example");
}

TEST_F(AppConfigTest, SettersBeatEnvironmentWhichBeatsFile) {
    setenv("VELMORA_SERVER", "http://env:1/", 1);
    setenv("VELMORA_RADAR_HOST", "http://env-radar/", 1);
    EXPECT_EQ(AppConfig::serverBaseAddress(), "http://env:1/");
    EXPECT_EQ(AppConfig::text("radar_host"), "http://env-radar/");

    AppConfig::setServerBaseAddress("http://127.0.0.1:4711");
    EXPECT_EQ(AppConfig::serverBaseAddress(), "http://127.0.0.1:4711/");
    // The file names no image host, so this read follows the server address just set.
    EXPECT_EQ(AppConfig::imageHost(), "http://127.0.0.1:4711/");
    AppConfig::setValue("radar_host", fnd::Value("http://set-radar/"));
    EXPECT_EQ(AppConfig::text("radar_host"), "http://set-radar/");

    // These two calls withdraw the set values, and the environment shows through again rather than
    // the file.
    AppConfig::setServerBaseAddress("");
    AppConfig::setValue("radar_host", nullptr);
    EXPECT_EQ(AppConfig::serverBaseAddress(), "http://env:1/");
    EXPECT_EQ(AppConfig::text("radar_host"), "http://env-radar/");
}

TEST_F(AppConfigTest, ApiKeyIsRedactedFromLogs) {
    const std::string key = AppConfig::apiKey();
    EXPECT_EQ(fnd::Log::redact("key " + key + " in a message"), "key (redacted) in a message");
}

TEST(AppConfigShippedTest, ShippedConfigHasServerAndKey) {
    AppConfig::reset();
    const std::string server = AppConfig::serverBaseAddress();
    EXPECT_TRUE(server.starts_with("http://")) << server;
    EXPECT_TRUE(server.ends_with("/")) << server;
    // The same length as the fixture's key: 32 digits and 4 hyphens.
    EXPECT_EQ(AppConfig::apiKey().size(), 36u);
}

} // namespace
