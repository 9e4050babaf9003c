/*
 * Follows client log messages through the server, first into the lines the log service keeps and
 * then to the console. The first test uses the signed-in fixture and reads the lines back from the
 * service. The second starts a server of its own for each setting, because request logging is
 * chosen in the options before the server is built.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "StandinRest.h"
#include "platform/foundation/Log.h"
#include "support/LogCapture.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/LogService.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/ServiceCatalog.h"

namespace log_service_test {

using standin::Envelope;
using standin_rest::statusOf;

// The line breaks, quotes and angle bracket make this a message that has to be escaped on its way
// through a query.
const std::string kReport =
    "1.0\nr42 Error > File:KRSpot.cpp Line:88\nRequired data field \"name\" was not found in .\n\n";

class LogServiceTest : public standin_rest::SignedInTest {};

TEST_F(LogServiceTest, LinesAreKeptWithTheirKeyAndToken) {
    auto log = server().service<standin::LogService>();
    ASSERT_TRUE(log);
    auto reply = asGuest("log", "addMessage", {{"tl_apikey", "any"}, {"key", "Error"}, {"message", kReport}});
    EXPECT_EQ(statusOf(reply), Envelope::success);
    asUser("log", "addMessage", {{"key", "Error"}, {"message", "second"}});

    auto lines = log->lines();
    // Stops the test here on a wrong count, since the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, "Error");
    EXPECT_EQ(lines[0].message, kReport) << "line breaks survive the query";
    EXPECT_EQ(lines[0].token, guestToken());
    EXPECT_EQ(lines[1].token, userToken());
    log->clear();
    EXPECT_TRUE(log->lines().empty());
}

TEST(LogServiceConsoleTest, LinesReachTheConsoleOnlyWhenRequestsAreLoggedAndWithoutSecrets) {
    const std::string token = "feedfacefeedfacefeedfacefeedface";
    for (bool logRequests : {false, true}) {
        SCOPED_TRACE(logRequests ? "logging" : "quiet");
        standin::Server::Options options;
        options.logRequests = logRequests;
        standin::Server server(options);
        standin::ServiceCatalog::installAll(server, standin::DataSet());
        ASSERT_TRUE(server.start());

        // Capture begins after the start and is read before the stop, which keeps it to the time
        // around this one call.
        velmora::test::LogCapture logCapture;
        standin_rest::call(server.port(), "log", "addMessage",
                           {{"tl_token", token}, {"key", "Error"}, {"message", "wind went sideways"}});
        auto lines = logCapture.lines();
        server.stop();

        auto echoed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("wind went sideways") != std::string::npos &&
                   line.find("client log") != std::string::npos;
        });
        // Works both ways: the message must appear when logging is on and must be absent when it
        // is off.
        EXPECT_EQ(echoed != lines.end(), logRequests);
        // The token is searched for in all captured lines, not just the echoed one, and in the
        // quiet run too.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }
}

} // namespace log_service_test
