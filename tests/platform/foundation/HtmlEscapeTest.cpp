/*
 * Checks that HTML escaping replaces markup, quote and backslash characters while umlauts pass
 * unchanged.
 */
#include <gtest/gtest.h>

#include "platform/foundation/HtmlEscape.h"

TEST(HtmlEscapeTest, EscapesMarkupAndQuoteCharactersAndKeepsTheRest) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The last row shows that text already escaped is escaped again, which keeps its literal
    // meaning.
    const Case cases[] = {
        {"", ""},
        {"plain text, äöü", "plain text, äöü"},
        {"a & b", "a &amp; b"},
        {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
        {"it's C:\\dir", "it&#39;s C:&#92;dir"},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnd::HtmlEscape::escape(c.text), c.escaped);
    }
}
