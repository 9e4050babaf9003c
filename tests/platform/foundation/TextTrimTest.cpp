#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/TextTrim.h"

namespace {

TEST(TextTrimTest, TakesWhiteSpaceOffBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"Gusty, then calm\n", "Gusty, then calm"},
        {"  \t two words \r\n\n", "two words"},
        {"line one\nline two", "line one\nline two"},
        {" \n\t ", ""},
        {"", ""},
        // A no-break space (U+00A0) and a line separator (U+2028) are white
        // space too; "é" at the end is a letter.
        {"\xc2\xa0" "caf\xc3\xa9" "\xe2\x80\xa8", "caf\xc3\xa9"},
        // Bytes that are not UTF-8 stay.
        {" \xff ", "\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnd::TextTrim::trimmed(c.text), c.trimmed);
    }
}

} // namespace
