#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/net/HttpClient.h"
#include "support/LogCapture.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace {

// Reports and the messages sent through KRAPI arrive at this same path, so sentLine serves for
// both.
constexpr const char* kLogPath = "/krengine/rest/log/addMessage";

TEST(DebugOutputFormsTest, TitlesAndReportForms) {
    const std::string base = fnd::Bundle::shortVersionString() + "\n" + fnd::Bundle::revision();
    EXPECT_EQ(DebugOutput::baseTitle(), base);
    EXPECT_EQ(DebugOutput::assertTitle(), base + " Assert");
    EXPECT_EQ(DebugOutput::errorTitle(), base + " Error");
    // The status follows the title with nothing between: -2 gives "Error-2", where the dash is the
    // minus sign, and 2 gives "Error2".
    EXPECT_EQ(DebugOutput::statusTitle(-2), base + " Error-2");
    EXPECT_EQ(DebugOutput::statusTitle(2), base + " Error2");

    // Only the last part of the path is kept. The full form ends with an empty line, the short one
    // with a single line break.
    EXPECT_EQ(DebugOutput::fullReport("T", "/deep/folder/KRSpot.cpp", 42, "bad row"),
              "T > File:KRSpot.cpp Line:42\nbad row\n\n");
    EXPECT_EQ(DebugOutput::shortReport("T", "bad row"), "T > bad row\n");
}

TEST(DebugOutputFormsTest, MessagesAreFormattedWithTheirArguments) {
    velmora::test::ReportRecorder recorder;
    // "%@" takes a text argument, and a null one is written as "(null)" instead of ending the
    // formatting.
    DebugOutput::sharedDebug()->output("T", false, true, __FILE__, __LINE__, "row %d of %@: %@", 3, "list",
                                       nullptr);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.reports()[0].report, "T > row 3 of list: (null)\n");
}

class DebugOutputServerTest : public velmora::test::StandinServerTest {
protected:
    // The token of the reports and the failures already reported are the
    // process's: another test may have left a session or sent a report.
    void SetUp() override {
        velmora::test::StandinServerTest::SetUp();
        DebugOutput::sharedDebug()->setKrToken(std::nullopt);
        DebugOutput::sharedDebug()->forgetReportedFailures();
    }
    void TearDown() override {
        DebugOutput::sharedDebug()->setKrToken(std::nullopt);
        velmora::test::StandinServerTest::TearDown();
    }

    // Waits until the pending requests are done, then expects exactly one log line since the test
    // began. With none it returns an empty request, so the caller's checks fail instead of reading
    // past the end of the list.
    standin::Request sentLine() {
        net::HttpClient::waitForForgottenRequests();
        const auto lines = server().recordedRequests(kLogPath);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? standin::Request{} : lines.back();
    }
};

TEST_F(DebugOutputServerTest, EveryReportBecomesOneLogLineWithTheKeyError) {
    DebugOutput::sharedDebug()->setKrToken("tok");
    KR_REPORT_ASSERT("");
    const auto line = sentLine();
    EXPECT_EQ(line.queryValue("key"), "Error");
    EXPECT_EQ(line.queryValue("tl_token"), "tok");
    EXPECT_EQ(line.queryValue("tl_apikey"), fnd::AppConfig::apiKey());
    EXPECT_EQ(line.queryValue("format"), "json");
    EXPECT_EQ(line.queryValue("v"), "1.3");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // It stops before the line number, which changes whenever code above the report moves.
    EXPECT_EQ(line.queryValue("message").rfind(DebugOutput::assertTitle() + " > File:DebugOutputTest.cpp", 0),
              0u);
}

TEST_F(DebugOutputServerTest, ReportsBeforeAnyTokenCarryNull) {
    KR_REPORT_ERROR("Invalid data \"%@\" & more = %d", "x", 1);
    const auto line = sentLine();
    EXPECT_EQ(line.queryValue("tl_token"), "(null)");
    // Query syntax in the message stays inside the message.
    EXPECT_NE(line.queryValue("message").find("Invalid data \"x\" & more = 1\n\n"), std::string::npos);
    // Left unescaped, the "&" and "=" would have split the message and made a parameter named "
    // more ".
    EXPECT_FALSE(line.hasQuery(" more "));
}

TEST_F(DebugOutputServerTest, ReportsStayOnTheConsoleWhileSendingIsOff) {
    DebugOutput::sharedDebug()->setSendsToServer(false);
    // The switch belongs to the shared object, so it is turned back on however the test ends;
    // otherwise later tests would wait for log lines that are never sent.
    fnd::ScopeGuard restore([] { DebugOutput::sharedDebug()->setSendsToServer(true); });
    velmora::test::ReportRecorder recorder;
    KR_REPORT_ERROR("kept here");
    // Without this wait an empty list could just mean that the request had not arrived yet.
    net::HttpClient::waitForForgottenRequests();
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_TRUE(server().recordedRequests(kLogPath).empty());

    DebugOutput::sharedDebug()->setSendsToServer(true);
    KR_REPORT_ERROR("sent again");
    EXPECT_NE(sentLine().queryValue("message").find("sent again"), std::string::npos);
}

// A server that fails every request must not hear of it from every request
// of every client: the same failure (title and place of the report) reaches
// its log once in a stretch, while the console says each one.
TEST_F(DebugOutputServerTest, TheSameFailureReachesTheServerLogOnceInAStretch) {
    velmora::test::ReportRecorder recorder;
    velmora::test::LogCapture console;
    // The server keeps its requests for the whole test, so the counts below are running totals: 3,
    // still 3, then 4.
    auto sentMessages = [this] {
        net::HttpClient::waitForForgottenRequests();
        std::vector<std::string> messages;
        for (const auto& line : server().recordedRequests(kLogPath)) {
            messages.push_back(line.queryValue("message"));
        }
        return messages;
    };
    // The calls all report from the one line in this loop and so share their place. Only the
    // status tells them apart; the differing call number in the message does not make a new
    // failure.
    auto failingCalls = [](const std::vector<std::int64_t>& statuses) {
        for (std::size_t call = 0; call < statuses.size(); ++call) {
            KR_REPORT_STATUS(statuses[call], "Error on call: http://h/call%d", static_cast<int>(call));
        }
    };

    // Call 0 is the first -2 and call 5 the first 5, so both are sent, while calls 1 to 4 and 6
    // are held back. The next report has status -2 again but comes from another line, so it is
    // sent too: 8 reports, 3 sent, 5 kept on the console.
    failingCalls({-2, -2, -2, -2, -2, 5, 5});
    KR_REPORT_STATUS(-2, "Error on call: elsewhere");
    auto sent = sentMessages();
    ASSERT_EQ(sent.size(), 3u) << "one per status and place";
    // The log requests go out side by side: their order at the server is open.
    for (const char* first : {"http://h/call0\n", "http://h/call5\n", "elsewhere\n"}) {
        EXPECT_EQ(std::count_if(
                      sent.begin(), sent.end(),
                      [&](const std::string& message) { return message.find(first) != std::string::npos; }),
                  1)
            << first;
    }
    EXPECT_EQ(recorder.count(), 8u);
    std::size_t keptOnTheConsole = 0;
    for (const auto& line : console.lines()) {
        keptOnTheConsole += line.find("not sent to the server log") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(keptOnTheConsole, 5u);

    // The stretch runs from the report that was sent. The one held back a second before its end
    // does not start it anew, or the last call, two seconds later, would be held back as well.
    fnd::MainLoop::main().advance(ServerReportLimiter::kStretchSeconds - 1);
    failingCalls({-2});
    EXPECT_EQ(sentMessages().size(), 3u) << "still the same stretch";
    // Past the stretch's end by more than the virtual clock's rounding (its
    // monotonic reading is a difference of two epoch times).
    fnd::MainLoop::main().advance(2);
    failingCalls({-2});
    EXPECT_EQ(sentMessages().size(), 4u) << "a failure that goes on is heard of again";
}

TEST_F(DebugOutputServerTest, FacadeLogLineUsesTheStoredToken) {
    // The token is saved in a temporary home, so the user's own settings stay untouched. SetUp has
    // cleared the token of the reports, so "stored" can only have come from the settings.
    velmora::test::TempHome home;
    KRAPI::sharedKRAPI()->saveSettingsValue("stored", "tl_token");
    KRAPI::sharedKRAPI()->sendToKestalMessage("hello & bye", "Info");
    const auto line = sentLine();
    EXPECT_EQ(line.queryValue("tl_token"), "stored");
    EXPECT_EQ(line.queryValue("key"), "Info");
    EXPECT_EQ(line.queryValue("message"), "hello & bye");
}

} // namespace
