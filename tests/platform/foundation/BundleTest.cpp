/*
 * Checks how Bundle reads the application's details from Info.json in the current resources
 * folder. The first test uses the shipped file; the others put a TemporaryResources folder in its
 * place for the length of a scope. Bundle keeps no details from one folder to the next, and an
 * unreadable file gives empty texts instead of a failure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "support/LogCapture.h"
#include "support/TemporaryResources.h"

namespace {

TEST(BundleTest, ShippedInfoNamesTheApplication) {
    EXPECT_EQ(fnd::Bundle::displayName(), "Velmora");
    EXPECT_EQ(fnd::Bundle::identifier(), "com.velmora.app");
    EXPECT_FALSE(fnd::Bundle::shortVersionString().empty());
    EXPECT_FALSE(fnd::Bundle::bundleVersion().empty());
    EXPECT_FALSE(fnd::Bundle::revision().empty());
}

TEST(BundleTest, ReadsInfoOfTheChosenResourcesFolder) {
    velmora::test::TemporaryResources resources;
    resources.write("Info.json", R"({"CFBundleShortVersionString": "2.3", "CFBundleVersion": 231,
        "CFBundleDisplayName": "Test", "CFBundleIdentifier": "org.example.test", "KRRevision": "r42",
        "Extra": [1, 2]})");

    EXPECT_EQ(fnd::Bundle::resourcesDirectory(), resources.path());
    EXPECT_EQ(fnd::Bundle::shortVersionString(), "2.3");
    // The file holds the number 231, which is turned into text here; infoValue below keeps the
    // JSON type.
    EXPECT_EQ(fnd::Bundle::bundleVersion(), "231");
    EXPECT_EQ(fnd::Bundle::displayName(), "Test");
    EXPECT_EQ(fnd::Bundle::identifier(), "org.example.test");
    EXPECT_EQ(fnd::Bundle::revision(), "r42");
    EXPECT_EQ(fnd::Bundle::infoValue("Extra"), fnd::Value::array({1, 2}));
    EXPECT_EQ(fnd::Bundle::infoValue("Missing"), std::nullopt);
}

TEST(BundleTest, MissingOrCorruptInfoReadsAsEmptyTexts) {
    // Opened outside both scopes so that it gathers the reports of both folders.
    velmora::test::LogCapture logCapture;
    {
        velmora::test::TemporaryResources missing;
        EXPECT_EQ(fnd::Bundle::displayName(), "");
        EXPECT_EQ(fnd::Bundle::bundleVersion(), "");
    }
    {
        velmora::test::TemporaryResources corrupt;
        // The JSON breaks off after the colon, so parsing fails.
        corrupt.write("Info.json", "{\"CFBundleDisplayName\": ");
        EXPECT_EQ(fnd::Bundle::displayName(), "");
        EXPECT_EQ(fnd::Bundle::revision(), "");
    }
    const auto lines = logCapture.lines();
    // One report per folder, not one per read.
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
