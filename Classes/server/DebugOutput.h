#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/server/ServerReportLimiter.h"
#include "platform/foundation/Format.h"

// The one error reporter of the application. Broken preconditions, bad
// server data and unexpected server statuses are reported here, and each
// report becomes one line in the server's log (or, on request, the console).
// The same failure goes to the server's log at most once in a stretch of
// time (see ServerReportLimiter); its repeats within it are written to the
// console instead.
class DebugOutput {
public:
    static std::shared_ptr<DebugOutput> sharedDebug();

    // Builds the report from `format` and its arguments and sends it to the
    // server log (`sendToServer`) or writes it to the console. `simple`
    // chooses the short form "title > message".
    template <typename... Arguments>
    void output(std::string_view title, bool sendToServer, bool simple, const char* fileName, int lineNumber,
                std::string_view format, const Arguments&... arguments) {
        outputText(title, sendToServer, simple, fileName, lineNumber, fnd::format(format, arguments...));
    }

    // The token that log lines carry; none until the application sets one.
    std::optional<std::string> krToken() const;
    void setKrToken(std::optional<std::string> token);

    // "<short version>\n<revision>" and the three kinds of report title.
    static std::string baseTitle();
    static std::string assertTitle();
    static std::string errorTitle();
    static std::string statusTitle(std::int64_t statusCode);

    // The report texts, public so that the forms can be checked on their own.
    static std::string fullReport(std::string_view title, const char* fileName, int lineNumber,
                                  std::string_view message);
    static std::string shortReport(std::string_view title, std::string_view message);
    // The server log address for one line, every value escaped on its own.
    static std::string logAddress(std::string_view token, std::string_view key, std::string_view message);

    // Tests and diagnostics: sees every report (title and text) as it is made.
    using ReportObserver = std::function<void(const std::string& title, const std::string& report)>;
    void setReportObserver(ReportObserver observer);

    // On unless turned off. Tools that feed the readers millions of broken
    // replies (the fuzz targets) turn it off: every report then goes to the
    // console, as one made without the send flag does, and none to the
    // server.
    void setSendsToServer(bool send);
    // Tests: every failure's next report goes to the server again, whatever
    // an earlier test reported.
    void forgetReportedFailures();

    void outputText(std::string_view title, bool sendToServer, bool simple, const char* fileName,
                    int lineNumber, const std::string& message);

    DebugOutput(const DebugOutput&) = delete;
    DebugOutput& operator=(const DebugOutput&) = delete;

private:
    DebugOutput() = default;

    mutable std::recursive_mutex lock_;
    mutable std::mutex tokenLock_;
    std::optional<std::string> krToken_;
    ReportObserver observer_;
    bool sendsToServer_ = true;
    ServerReportLimiter serverReports_;
};

// The reports every class makes, with the reporting file and line.
#define KR_REPORT_ASSERT(...)                                                                                \
    DebugOutput::sharedDebug()->output(DebugOutput::assertTitle(), true, false, __FILE__, __LINE__,          \
                                       __VA_ARGS__)
#define KR_REPORT_ERROR(...)                                                                                 \
    DebugOutput::sharedDebug()->output(DebugOutput::errorTitle(), true, false, __FILE__, __LINE__,           \
                                       __VA_ARGS__)
#define KR_REPORT_STATUS(statusCode, ...)                                                                    \
    DebugOutput::sharedDebug()->output(DebugOutput::statusTitle(statusCode), true, false, __FILE__,          \
                                       __LINE__, __VA_ARGS__)
