#include <gtest/gtest.h>

#include <string>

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

TEST(NSStringTest, FlattenHTMLRemovesTagsInTheirOrder) {
    struct Case {
        const char* name;
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        // Removing "<c>" joins "<a" and "b>" into "<ab>", which comes later.
        {"a removal makes a later tag", "<c><ab><a<c>b>", ""},
        // Here "<ab>" has had its turn before "<c>" makes it again.
        {"a removal makes an earlier tag", "<ab><c><a<c>b>", "<ab>"},
        {"the first of the tags that end a piece wins", "<a><b><a<b>>", "<a>"},
        {"a tag that comes again has another turn", "<x><y<x>><y>z", "z"},
        {"a stray \"<\" between tags", "i<i>x</i> a < b <i>y</i>", "ix a < b y"},
        {"entities stay", "<p>a<br>b<br/>c</p>&lt;", "abc&lt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSString::flattenHTML(c.html), c.text);
    }
}

// A spot message of 20,000 distinct tags is read in about one pass, not in
// one pass per tag (which took seconds).
TEST(NSStringTest, FlattenHTMLOfThousandsOfDistinctTags) {
    std::string html;
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        html += "<a id=" + std::to_string(i) + ">" + std::to_string(i % 10) + "</a>";
        text += std::to_string(i % 10);
    }
    EXPECT_EQ(NSString::flattenHTML(html), text);
}

TEST(NSStringTest, MD5HashDigestsAllUTF8Bytes) {
    EXPECT_EQ(NSString::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    // "é" is two bytes; digesting only as many bytes as characters would
    // give the digest of "caf" plus one byte.
    EXPECT_EQ(NSString::MD5Hash("café"), "07117fe4a1ebd544965dc19573183da2");
}

} // namespace
