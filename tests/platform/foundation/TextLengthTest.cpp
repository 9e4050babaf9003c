/*
 * Checks that text length counts the characters a reader sees: "e" followed by U+0301 is two code
 * points in three bytes, yet counts as 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/TextLength.h"

namespace {

TEST(TextLengthTest, CountsWhatAReaderSeesNotBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t characters;
    };
    // CR LF counts as one, so "a\r\nb" gives 3. The last literal is split because \xff would
    // otherwise take the b as another hex digit.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"two accented letters", "\u00e4\u00f6", 2},
        {"letter and combining accent", "e\u0301", 1},
        {"two ideographs", "\u6771\u4eac", 2},
        {"emoji with skin tone", "\U0001F44D\U0001F3FD", 1},
        {"line break as CR LF", "a\r\nb", 3},
        {"byte that is not UTF-8", "a\xff" "b", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fnd::TextLength::characters(c.text), c.characters);
    }
}

} // namespace
