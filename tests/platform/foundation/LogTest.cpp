/*
 * Checks that secrets are masked before a log line reaches its reader. Log::redact works in two
 * ways: by key, masking whatever value follows a known secret key, and by value, masking
 * registered texts wherever they appear. The last test sends lines through the logging calls to
 * show that the level filter and the redaction both apply to what is captured.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/LogCapture.h"

namespace {

TEST(LogTest, RedactsSecretKeysInQueriesFormsAndJson) {
    // Each pair holds a line and its redacted form. Keys match without regard to case and only as
    // whole names. An unquoted value ends at an ampersand or a space, so "tl_token=t t" keeps its
    // last t, while a quoted JSON value runs to its closing quote, past escaped ones such as the
    // one in abc\"123. The surrounding quotes stay, and a bare number is masked without gaining
    // any.
    const std::pair<std::string, std::string> cases[] = {
        {"GET http://h/rest/spot?tl_token=abc123&v=1.3", "GET http://h/rest/spot?tl_token=(redacted)&v=1.3"},
        {"http://h/x?a=1&TL_TOKEN=abc123", "http://h/x?a=1&TL_TOKEN=(redacted)"},
        {"tl_apikey=5b1e6f0c-7a3d&tl_token=t t", "tl_apikey=(redacted)&tl_token=(redacted) t"},
        {"username=kim&tl_pass=hunter2&remember=1", "username=(redacted)&tl_pass=(redacted)&remember=1"},
        {"authUser?tl_user=kim&tl_username_new=kim2&email=kim%40example.com&v=1",
         "authUser?tl_user=(redacted)&tl_username_new=(redacted)&email=(redacted)&v=1"},
        // The stored settings as a launch writes them.
        {R"x({"credentials_email_address": "kim@example.com", "credentials_username": "kim",)x"
         R"x( "credentials_temp_username": "kim2", "userName": "kim", "tl_user": {"email": "kim@example.com"}})x",
         R"x({"credentials_email_address": "(redacted)", "credentials_username": "(redacted)",)x"
         R"x( "credentials_temp_username": "(redacted)", "userName": "(redacted)", "tl_user": {"email": "(redacted)"}})x"},
        {"registerIPhoneToken?iphone_token=0f1e2d&units_wind=kph",
         "registerIPhoneToken?iphone_token=(redacted)&units_wind=kph"},
        {"tl_password_new=x1&tl_passwordconfirm=x1",
         "tl_password_new=(redacted)&tl_passwordconfirm=(redacted)"},
        {R"x({"tl_token":"abc\"123","status":0})x", R"x({"tl_token":"(redacted)","status":0})x"},
        {R"x({"Password" : "pw", "tl_token": 12345})x",
         R"x({"Password" : "(redacted)", "tl_token": (redacted)})x"},
        {R"x(body "{\"tl_token\":\"abc\",\"n\":1}")x", R"x(body "{\"tl_token\":\"(redacted)\",\"n\":1}")x"},
        // Keys that only contain a secret key's name are not secret.
        {"xtl_token=keep&tl_tokens=keep", "xtl_token=keep&tl_tokens=keep"},
        // A key without a value, or mentioned in prose, leaves the text alone.
        {"tl_token= missing, tl_token is empty", "tl_token= missing, tl_token is empty"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(fnd::Log::redact(line), expected) << line;
    }
}

TEST(LogTest, RedactsRegisteredKeysAndValuesInEveryForm) {
    // The trailing star makes this a prefix pattern, which is how session_id below comes to match.
    fnd::Log::addSecretKey("session_*");
    fnd::Log::addSecretValue("s3cr3t value&more");
    fnd::Log::addSecretValue("abc"); // too short to be told from ordinary text

    EXPECT_EQ(fnd::Log::redact("session_id=42&other=1"), "session_id=(redacted)&other=1");
    EXPECT_EQ(fnd::Log::redact("said s3cr3t value&more twice: s3cr3t value&more"),
              "said (redacted) twice: (redacted)");
    // The key q is not secret here; the percent-encoded form of the registered value is what gets
    // recognised.
    EXPECT_EQ(fnd::Log::redact("q=s3cr3t%20value%26more"), "q=(redacted)");
    EXPECT_EQ(fnd::Log::redact("abc"), "abc");
}

TEST(LogTest, CapturedLinesAreRedactedAndFilteredByLevel) {
    velmora::test::LogCapture logCapture;
    const auto previousLevel = fnd::Log::minimumLevel();
    fnd::Log::setMinimumLevel(fnd::LogLevel::Info);
    // The level is shared by the whole process, so the guard puts the old one back even if the
    // test fails early.
    fnd::ScopeGuard restoreLevel([previousLevel] { fnd::Log::setMinimumLevel(previousLevel); });

    fnd::Log::debug("dropped");
    fnd::Log::info("url ?tl_token=abc");
    fnd::Log::error("failed");

    // The debug line falls below Info and is absent, and the token is already masked in the
    // captured text.
    EXPECT_EQ(logCapture.lines(), (std::vector<std::string>{"url ?tl_token=(redacted)", "failed"}));
}

} // namespace
