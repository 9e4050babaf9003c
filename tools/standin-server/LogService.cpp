/*
 * Stores client log lines in memory under one mutex and can echo them to the console;
 * registerRoutes takes over the echo setting and hooks up addMessage, which fills the list that
 * lines and clear work on.
 */
#include "tools/standin-server/LogService.h"

#include "platform/foundation/Log.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr const char* kServiceName = "log";

} // namespace

LogService::LogService() = default;

LogService::~LogService() = default;

void LogService::registerRoutes(Server& server) {
    {
        // Read only here: a later change of the server's setting has no effect until routes are
        // registered again.
        std::scoped_lock lock(mutex_);
        echo_ = server.logsRequests();
    }
    server.setRoute(restPath(kServiceName, "addMessage"),
                    [this](const Request& request) { return addMessage(request); });
}

std::vector<LogLine> LogService::lines() const {
    std::scoped_lock lock(mutex_);
    return lines_;
}

void LogService::clear() {
    std::scoped_lock lock(mutex_);
    lines_.clear();
}

Reply LogService::addMessage(const Request& request) {
    LogLine line{request.queryValue("key"), request.queryValue("message"), request.queryValue("tl_token")};
    bool echo = false;
    {
        // The flag is copied out so that the console write below runs without the lock.
        std::scoped_lock lock(mutex_);
        lines_.push_back(line);
        echo = echo_;
    }
    if (echo) {
        // Written as a query field so that the console's redaction hides the
        // token like any other.
        fnd::Log::info("standin: client log [" + line.key + "] tl_token=" + line.token + "\n" + line.message);
    }
    return Envelope::reply(Envelope::success, "OK");
}

} // namespace standin
