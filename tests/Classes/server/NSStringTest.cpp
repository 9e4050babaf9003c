#include <gtest/gtest.h>

#include "Classes/server/NSString.h"

namespace {

TEST(NSStringTest, FlattenHTMLRemovesTagsOnly) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"Strong <b>wind</b> today", "Strong wind today"},
        {"<p>One</p><p>Two</p>", "OneTwo"},
        {"<a href=\"http://x\">link</a> &amp; more", "link &amp; more"},
        {"waves < 2 m", "waves < 2 m"},
        {"no tags", "no tags"},
        {"", ""},
        // Each tag found goes everywhere in the text, also where the scan
        // has not arrived yet.
        {"<br>a<br>b", "ab"},
        // A "<" inside a tag belongs to the tag.
        {"x<a<b>y", "xy"},
        {"a > b", "a > b"},
        {"<unclosed", "<unclosed"},
        {"<b>bold</b> then <i", "bold then <i"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::flattenHTML(c.html), c.text) << c.html;
    }
}

TEST(NSStringTest, MD5HashDigestsAllUTF8Bytes) {
    EXPECT_EQ(NSString::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    // "é" is two bytes; digesting only as many bytes as characters would
    // give the digest of "caf" plus one byte.
    EXPECT_EQ(NSString::MD5Hash("café"), "07117fe4a1ebd544965dc19573183da2");
}

} // namespace
