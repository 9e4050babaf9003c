/*
 * Checks the order in which a text is looked up: the table of the chosen language, then the
 * English table, then the key itself. Each test with tables writes them into temporary resources
 * and pins a language, and a guard clears the pin at the end. With no language pinned, the
 * language follows the environment, which the last test relies on.
 */
#include <gtest/gtest.h>

#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/TemporaryResources.h"

using fnd::LocalizedStrings;

namespace {

TEST(LocalizedStringsTest, FallsBackToEnglishThenToTheKey) {
    velmora::test::TemporaryResources resources;
    // The number under "Not a text" stands for an entry of the wrong type, which must read as if
    // it were absent.
    resources.write("strings/en.json", R"({"Favorites": "Favorites", "APP_REVIEW_REVIEW": "Rate",
        "Only English": "Only English", "Not a text": 3})");
    resources.write("strings/de.json", R"({"Favorites": "Favoriten", "APP_REVIEW_REVIEW": "Bewerten"})");
    fnd::ScopeGuard unpin([] { LocalizedStrings::setLanguage(""); });

    LocalizedStrings::setLanguage("de");
    EXPECT_EQ(LocalizedStrings::localizedString("Favorites"), "Favoriten");
    EXPECT_EQ(LocalizedStrings::localizedString("APP_REVIEW_REVIEW"), "Bewerten");
    // The German table lacks this key, so the English one answers.
    EXPECT_EQ(LocalizedStrings::localizedString("Only English"), "Only English");
    EXPECT_EQ(LocalizedStrings::localizedString("Nowhere at all"), "Nowhere at all");
    EXPECT_EQ(LocalizedStrings::localizedString("Not a text"), "Not a text");

    // No French table was written, so lookups go straight to English.
    LocalizedStrings::setLanguage("fr");
    EXPECT_EQ(LocalizedStrings::localizedString("Favorites"), "Favorites");

    LocalizedStrings::setLanguage("en");
    EXPECT_EQ(LocalizedStrings::localizedString("APP_REVIEW_REVIEW"), "Rate");
}

TEST(LocalizedStringsTest, CorruptTableReadsAsKeys) {
    velmora::test::TemporaryResources resources;
    // The JSON breaks off after the colon, so the table yields nothing and the lookup ends at the
    // key.
    resources.write("strings/en.json", "{\"OK\": ");
    LocalizedStrings::setLanguage("en");
    fnd::ScopeGuard unpin([] { LocalizedStrings::setLanguage(""); });
    EXPECT_EQ(LocalizedStrings::localizedString("OK"), "OK");
}

TEST(LocalizedStringsTest, LanguageComesFromTheEnvironment) {
    const char* previous = std::getenv("LC_ALL");
    // Copied before the loop, since setenv may invalidate the pointer from getenv; previous is
    // only tested for null afterwards.
    const std::string saved = previous ? previous : "";
    const std::pair<const char*, const char*> cases[] = {
        {"de_CH.UTF-8", "de"}, {"fr", "fr"}, {"C", "en"}, {"POSIX", "en"}, {"en_US@euro", "en"}};
    for (const auto& [name, language] : cases) {
        setenv("LC_ALL", name, 1);
        EXPECT_EQ(LocalizedStrings::language(), language) << name;
    }
    if (previous) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

} // namespace
