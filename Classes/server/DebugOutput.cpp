/*
 * Turns failures into report texts and routes each to the console or to the server log. Direct
 * callers and the platform's fault handler meet in outputText, which shows the report to an
 * observer, applies the send switches, asks the limiter about repeats and then sends. One mutex
 * guards that path and its settings, and a second guards just the token.
 */
#include "Classes/server/DebugOutput.h"

#include <filesystem>

#include "Classes/server/KRServerConstants.h"
#include "Classes/server/ServerReportLimiter.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FaultReporter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/net/HttpClient.h"

namespace {
constexpr double kLogRequestTimeoutSeconds = 10.0;
constexpr const char* kLogKey = "Error";

// Goes to outputText rather than output because the message is finished text: a percent sign in it
// must not be read as a format.
void reportPlatformFault(const fnd::Fault& fault) {
    const std::string title =
        fault.kind == fnd::Fault::Kind::Assertion ? DebugOutput::assertTitle() : DebugOutput::errorTitle();
    const std::string file(fault.file);
    DebugOutput::sharedDebug()->outputText(title, true, false, file.c_str(), fault.line, fault.message);
}

// The static tables and the other libraries below the application report
// through the platform; from the start of the program, their faults are
// reports of this one, on their way to the server log like every other.
[[maybe_unused]] const bool kTakesPlatformFaults = [] {
    fnd::FaultReporter::setHandler(reportPlatformFault);
    return true;
}();
} // namespace

std::shared_ptr<DebugOutput> DebugOutput::sharedDebug() {
    // Never freed: reports may come from threads that outlive static destruction.
    static auto* instance = new std::shared_ptr<DebugOutput>(new DebugOutput());
    return *instance;
}

std::optional<std::string> DebugOutput::krToken() const {
    // With its own lock, the token can be read or set while a report is in progress. outputText
    // takes this lock while holding lock_, so taking the two in the opposite order elsewhere could
    // deadlock.
    std::scoped_lock guard(tokenLock_);
    return krToken_;
}

void DebugOutput::setKrToken(std::optional<std::string> token) {
    std::scoped_lock guard(tokenLock_);
    krToken_ = std::move(token);
}

std::string DebugOutput::baseTitle() {
    return fnd::format("%@\n%@", fnd::Bundle::shortVersionString(), fnd::Bundle::revision());
}

std::string DebugOutput::assertTitle() {
    return fnd::format("%@ Assert", baseTitle());
}

std::string DebugOutput::errorTitle() {
    return fnd::format("%@ Error", baseTitle());
}

// There is no space before the number: status 404 ends the title in "Error404". The cast matches
// the %i in the format.
std::string DebugOutput::statusTitle(std::int64_t statusCode) {
    return fnd::format("%@ Error%i", baseTitle(), static_cast<int>(statusCode));
}

std::string DebugOutput::fullReport(std::string_view title, const char* fileName, int lineNumber,
                                    std::string_view message) {
    const std::string lastComponent =
        fileName == nullptr ? std::string() : std::filesystem::path(fileName).filename().string();
    return fnd::format("%@ > File:%s Line:%d\n%@\n\n", title, lastComponent, lineNumber, message);
}

std::string DebugOutput::shortReport(std::string_view title, std::string_view message) {
    return fnd::format("%@ > %@\n", title, message);
}

std::string DebugOutput::logAddress(std::string_view token, std::string_view key, std::string_view message) {
    using fnd::UrlEscape;
    // Escaping keeps an ampersand in a report from starting a new parameter. The path follows the
    // base address directly, so the base has to bring its own slash.
    return fnd::format(
        "%@krengine/rest/log/addMessage?tl_apikey=%@&tl_token=%@&key=%@&message=%@&format=%@&v=%@",
        fnd::AppConfig::serverBaseAddress(), UrlEscape::escapeComponent(fnd::AppConfig::apiKey()),
        UrlEscape::escapeComponent(token), UrlEscape::escapeComponent(key),
        UrlEscape::escapeComponent(message), "json", KRServerConstants::protocolVersion);
}

void DebugOutput::setReportObserver(ReportObserver observer) {
    std::scoped_lock guard(lock_);
    observer_ = std::move(observer);
}

void DebugOutput::setSendsToServer(bool send) {
    std::scoped_lock guard(lock_);
    sendsToServer_ = send;
}

void DebugOutput::forgetReportedFailures() {
    std::scoped_lock guard(lock_);
    serverReports_ = ServerReportLimiter();
}

void DebugOutput::outputText(std::string_view title, bool sendToServer, bool simple, const char* fileName,
                             int lineNumber, const std::string& message) {
    // Held to the end, observer call included. The mutex is recursive, so an observer that makes a
    // report itself on this thread does not deadlock.
    std::scoped_lock guard(lock_);
    const std::string report =
        simple ? shortReport(title, message) : fullReport(title, fileName, lineNumber, message);
    // Comes before the routing, so the observer also sees reports that go to the console or are
    // held back as repeats.
    if (observer_) {
        observer_(std::string(title), report);
    }
    if (!sendToServer || !sendsToServer_) {
        fnd::Log::info(report);
        return;
    }
    // The directory is left out, so the key does not depend on where the source was built; the
    // short form carries no place.
    const std::string place =
        simple || fileName == nullptr ? std::string() : std::filesystem::path(fileName).filename().string();
    const std::string failure =
        ServerReportLimiter::failureKey(std::string(title), place, lineNumber, message);
    // A monotonic clock keeps changes to the wall clock from shortening or lengthening the wait.
    if (!serverReports_.admit(failure, fnd::Clock::monotonic())) {
        fnd::Log::info("repeated within " +
                       std::to_string(static_cast<int>(ServerReportLimiter::kStretchSeconds / 60)) +
                       " minutes, not sent to the server log: " + report);
        return;
    }
    // Without a token the line is still sent, with this literal text in its place.
    const std::string token = krToken().value_or("(null)");
    net::HttpClient::getAndForget(logAddress(token, kLogKey, report), kLogRequestTimeoutSeconds);
}
