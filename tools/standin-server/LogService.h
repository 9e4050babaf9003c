#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// One line that a client sent to the server's log.
struct LogLine {
    std::string key;
    std::string message;
    std::string token;
};

// The "log" service: addMessage (tl_apikey, tl_token, key, message, format, v)
// keeps each line in memory for tests and, when the server logs requests,
// shows it on the console with its secrets redacted. Always status 0: a
// client never hears whether its log line arrived.
class LogService : public Service {
public:
    LogService();
    ~LogService() override;

    void registerRoutes(Server& server) override;

    std::vector<LogLine> lines() const;
    void clear();

    Reply addMessage(const Request& request);

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    bool echo_ = false;
};

} // namespace standin
