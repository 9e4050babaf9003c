/*
 * Runs literal tables through the ASCII-only case functions: mapping to upper, lower and
 * capitalized words first, then equality and ordering that ignore case. A row lists the results
 * for the same input side by side, and SCOPED_TRACE names the row when an expectation fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/TextCase.h"

namespace {

// "06Z run" becomes "06z Run": a word that starts with a digit gets no capital, and the letters
// after a word's first character are lowered.
TEST(TextCaseTest, ChangesOnlyAsciiLetters) {
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
        std::string capitalized;
    };
    const Case cases[] = {
        {"morning run", "MORNING RUN", "morning run", "Morning Run"},
        {"MORNING  RUN", "MORNING  RUN", "morning  run", "Morning  Run"},
        {"06Z run", "06Z RUN", "06z run", "06z Run"},
        {"\tgo\nhome", "\tGO\nHOME", "\tgo\nhome", "\tGo\nHome"},
        {"", "", "", ""},
        // "éte" in UTF-8: the two bytes of é stay as they are.
        {"\xc3\xa9te x", "\xc3\xa9TE X", "\xc3\xa9te x", "\xc3\xa9te X"},
        {"\xc3\x89TE X", "\xc3\x89TE X", "\xc3\x89te x", "\xc3\x89te X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnd::TextCase::upper(c.text), c.upper);
        EXPECT_EQ(fnd::TextCase::lower(c.text), c.lower);
        EXPECT_EQ(fnd::TextCase::capitalizedWords(c.text), c.capitalized);
    }
}

TEST(TextCaseTest, ComparesAsciiLettersWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool less;
    };
    // "Zulu" against "alpha" expects false although Z (0x5A) sorts before a (0x61) as a byte, so
    // the order must come from folded letters. Equal texts are not less than each other.
    const Case cases[] = {
        {"Content-Type", "content-type", true, false},
        {"HTTP", "http", true, false},
        {"http", "https", false, true},
        {"Zulu", "alpha", false, false},
        {"alpha", "Zulu", false, true},
        {"", "", true, false},
        {"", "a", false, true},
        // Bytes outside ASCII compare exactly: É and é are different letters here.
        {"\xc3\x89", "\xc3\xa9", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(fnd::TextCase::equalIgnoringCase(c.a, c.b), c.equal);
        EXPECT_EQ(fnd::TextCase::lessIgnoringCase(c.a, c.b), c.less);
    }
}

} // namespace
