/*
 * Checks how the forecast page is put together as HTML with script inside. Single texts go through
 * javaScriptString and the server's reply through javaScriptValue, so that neither can close the
 * script element they are written into. The last test builds a whole document from a set of
 * inputs, checks the order of its pieces, and then checks the variant meant for logs, which hides
 * the key and the token.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Classes/station/OperationalForecastDocument.h"
#include "platform/foundation/AppConfig.h"

namespace operational_forecast_document_test {

TEST(OperationalForecastDocumentTest, TextsBecomeLiteralsThatCannotEndTheScript) {
    struct Case {
        const char* name;
        std::string text;
        std::string literal;
    };
    const std::vector<Case> cases = {
        {"plain", "abc", "\"abc\""},
        {"quotes and backslash", "a\"b'c\\d", "\"a\\\"b'c\\\\d\""},
        {"end of script", "</script><b>", "\"\\u003c/script\\u003e\\u003cb\\u003e\""},
        {"comment opener", "<!--", "\"\\u003c!--\""},
        {"line separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         "\"a\\u2028b\\u2029c\""},
        {"control characters", "a\nb\x01", "\"a\\nb\\u0001\""},
        {"letters beyond ASCII", "Ærø", "\"Ærø\""},
        {"broken UTF-8",
         "a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OperationalForecastDocument::javaScriptString(c.text), c.literal);
    }
}

TEST(OperationalForecastDocumentTest, TheReplyIsParsedAndWrittenAgain) {
    const std::string reply = R"({"daily": {"forecast": "x </script> y"}, "n": 1})";
    const std::string literal = OperationalForecastDocument::javaScriptValue(reply);
    EXPECT_EQ(literal.find("</"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(literal), nlohmann::json::parse(reply)) << "the same value in JSON";
    // The whole text has to be JSON. The third input starts with a valid object, but the markup
    // after it makes the result null instead of being passed through.
    for (const char* bad : {"", "{not json", "{\"a\": 1} </script><script>alert(1)</script>"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(OperationalForecastDocument::javaScriptValue(bad), "null");
    }
}

TEST(OperationalForecastDocumentTest, TheDocumentLoadsTheLibrariesThenHandsOverTheOptions) {
    fnd::AppConfig::setWebHost("http://web.test/");
    OperationalForecastDocument::Inputs inputs{.apiKey = "KEY-1234",
                                               .token = "tok</script>",
                                               .forecastId = 812,
                                               .sampleForecastImageAddress =
                                                   "http://img.test/images/forecastsample.jpg",
                                               .replyText = R"({"status":{"status_code":0}})"};
    // The host is needed only for this call and is reset before the checks, because a failing
    // ASSERT leaves the test at once and would skip a later reset.
    const std::string html = OperationalForecastDocument::html(inputs);
    fnd::AppConfig::setWebHost("");

    EXPECT_EQ(html.rfind("<!DOCTYPE html><html><head>", 0), 0u);
    const std::vector<std::string> inOrder = {
        "href=\"http://web.test/javascript/jquery-mobile/jquery.mobile.min.css\"",
        "src=\"http://web.test/javascript/jquery/jquery.min.js\"",
        "src=\"http://web.test/javascript/jquery-mobile/jquery.mobile.min.js\"",
        "src=\"http://web.test/App_Common/JS/jweather/TLDailyBriefing.js\"",
        std::string("<style type=\"text/css\">") + OperationalForecastDocument::style() + "</style>",
        "$(document).on(\"pageinit\"",
        "\"apiKey\": \"KEY-1234\", \"token\": \"tok\\u003c/script\\u003e\", \"forecastId\": 812, "
        "\"sampleForecastImgUrl\": \"http://img.test/images/forecastsample.jpg\", \"multipleDailyDisplay\": "
        "\"list\"};",
        "options.data = {\"status\":{\"status_code\":0}};",
        "new TLDailyBriefing(\"dailyBriefing\", options);",
        "</head><body><div id=\"dailyBriefing\"></div></body></html>",
    };
    // Each search starts where the last piece ended, so the pieces must come in this order without
    // overlapping, though other text may lie between them. The libraries have to load before the
    // script that uses them.
    std::size_t at = 0;
    for (const auto& piece : inOrder) {
        SCOPED_TRACE(piece);
        const std::size_t found = html.find(piece, at);
        ASSERT_NE(found, std::string::npos);
        at = found + piece.size();
    }
    // The last piece must also end the document, with nothing after it.
    EXPECT_EQ(at, html.size());

    const std::string logged = OperationalForecastDocument::redactedHtml(inputs);
    EXPECT_EQ(logged.find("KEY-1234"), std::string::npos);
    // Looks for the token in its escaped form, since that is how the full document writes it.
    EXPECT_EQ(logged.find("tok\\u003c"), std::string::npos);
    EXPECT_NE(logged.find("\"apiKey\": \"(redacted)\", \"token\": \"(redacted)\""), std::string::npos);
}

} // namespace operational_forecast_document_test
