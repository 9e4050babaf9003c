#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/TextCase.h"

namespace {

TEST(TextCaseTest, ChangesOnlyAsciiLetters) {
    struct Case {
        std::string text;
        std::string upper;
        std::string capitalized;
    };
    const Case cases[] = {
        {"morning run", "MORNING RUN", "Morning Run"},
        {"MORNING  RUN", "MORNING  RUN", "Morning  Run"},
        {"06Z run", "06Z RUN", "06z Run"},
        {"\tgo\nhome", "\tGO\nHOME", "\tGo\nHome"},
        {"", "", ""},
        // "éte" in UTF-8: the two bytes of é stay as they are.
        {"\xc3\xa9te x", "\xc3\xa9TE X", "\xc3\xa9te X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnd::TextCase::upper(c.text), c.upper);
        EXPECT_EQ(fnd::TextCase::capitalizedWords(c.text), c.capitalized);
    }
}

} // namespace
