#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// Decides which reports go to the server's log: at most one for the same
// failure in a stretch of time, so that a server that fails every request
// is not flooded by its own clients. The same failure is the same report
// title (its kind, with the server's status code) from the same place in
// the source: what differs between its reports (the address asked for, the
// parser's position) does not make a failure new, and keying on it would
// let a server that fails every address draw a report from each.
//
// Not thread-safe: DebugOutput asks under its own lock.
class ServerReportLimiter {
public:
    // Long enough that a walk through the application, or the screens'
    // automatic refreshes, under a lasting failure send each failure once;
    // short enough that a failure that goes on is seen again within the
    // hour, from every client it hits.
    static constexpr double kStretchSeconds = 600;

    // The key of a report: its title and its source file's name and line;
    // without a file, its title and message.
    static std::string failureKey(const std::string& title, const std::string& fileName, int lineNumber,
                                  const std::string& message);

    // Whether the report of `failure` goes to the server now, on the
    // monotonic clock `now` (seconds). A clock that reads earlier than the
    // last report (a virtual clock started anew) opens a new stretch.
    bool admit(const std::string& failure, double now);

private:
    void forgetExpired(double now);

    // The failures sent, with when each was last sent.
    std::unordered_map<std::string, double> sentAt_;
    // Past this many remembered failures, the expired ones are dropped.
    static constexpr std::size_t kForgetAbove = 256;
};
