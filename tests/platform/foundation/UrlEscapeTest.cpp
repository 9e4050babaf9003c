/*
 * Checks percent escaping in two strengths, its reversal, and the building and parsing of query
 * strings on top of it. The whole-query escape keeps separators such as & and =, while the
 * component escape encodes them so that a value cannot split a query.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UrlEscape.h"

using fnd::UrlEscape;

namespace {

struct EscapeCase {
    std::string text;
    std::string query;
    std::string component;
};

TEST(UrlEscapeTest, BothEscapesAgainstTable) {
    const EscapeCase cases[] = {
        {"abcXYZ019", "abcXYZ019", "abcXYZ019"},
        {"-._~", "-._~", "-._~"},
        {"!$&'()*+,/:;=?@", "!$&'()*+,/:;=?@", "%21%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40"},
        {"a b", "a%20b", "a%20b"},
        {"\"#%<>[\\]^`{|}", "%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D",
         "%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {"Z\xC3\xBCrich", "Z%C3%BCrich", "Z%C3%BCrich"},
        {"\xE2\x82\xAC", "%E2%82%AC", "%E2%82%AC"},
        {std::string("\x00\x7F", 2), "%00%7F", "%00%7F"},
        // Query syntax in a value survives the whole-query escape.
        {"q=fish & chips", "q=fish%20&%20chips", "q%3Dfish%20%26%20chips"},
        // An already escaped text is escaped again.
        {"%20", "%2520", "%2520"},
        {"", "", ""},
    };
    for (const auto& [text, query, component] : cases) {
        EXPECT_EQ(UrlEscape::escapeQueryString(text), query) << text;
        EXPECT_EQ(UrlEscape::escapeComponent(text), component) << text;
        // The component form is the one reversed here. Escaping "%20" gives "%2520", and one
        // unescape brings back "%20", not a space.
        EXPECT_EQ(UrlEscape::unescape(component), text) << text;
    }
}

// A percent sign counts as an escape when two hex digits follow it, in either letter case. In
// "%%41" the first sign stays and reading goes on at the second, which gives "%A". A plus sign is
// not turned into a space.
TEST(UrlEscapeTest, UnescapeLeavesWhatIsNotAnEscape) {
    const std::pair<std::string, std::string> cases[] = {
        {"a+b", "a+b"},   {"%zz", "%zz"},   {"100%", "100%"},       {"%4", "%4"},
        {"%4g1", "%4g1"}, {"%41%42", "AB"}, {"%c3%bc", "\xC3\xBC"}, {"%%41", "%A"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UrlEscape::unescape(text), expected) << text;
    }
}

TEST(UrlEscapeTest, QueryBuildsAndParsesBack) {
    const UrlEscape::Pairs pairs = {
        {"tl_token", "a&b=c"}, {"name", "Lake Garda"}, {"empty", ""}, {"k", "Z\xC3\xBC"}};
    const std::string query = UrlEscape::buildQuery(pairs);
    EXPECT_EQ(query, "tl_token=a%26b%3Dc&name=Lake%20Garda&empty=&k=Z%C3%BC");
    EXPECT_EQ(UrlEscape::parseQuery(query), pairs);
    // A leading question mark is dropped, the empty piece between two ampersands is skipped, a key
    // without = gets an empty value, and the split is at the first =, so b keeps "x=y".
    EXPECT_EQ(UrlEscape::parseQuery("?a=1&&flag&b=x=y"),
              (UrlEscape::Pairs{{"a", "1"}, {"flag", ""}, {"b", "x=y"}}));
    EXPECT_TRUE(UrlEscape::parseQuery("").empty());
}

} // namespace
