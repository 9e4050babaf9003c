/*
 * Remembers when each failure was last admitted and refuses it again until its stretch has run
 * out.
 */
#include "Classes/server/ServerReportLimiter.h"

#include <iterator>

std::string ServerReportLimiter::failureKey(const std::string& title, const std::string& fileName,
                                            int lineNumber, const std::string& message) {
    if (fileName.empty()) {
        return title + '\n' + message;
    }
    return title + '\n' + fileName + ':' + std::to_string(lineNumber);
}

bool ServerReportLimiter::admit(const std::string& failure, double now) {
    const auto found = sentAt_.find(failure);
    // After a report at 100 s, one at 699 s is refused and one at 700 s passes. A refusal leaves
    // the stored time alone, so repeats do not prolong the stretch.
    if (found != sentAt_.end() && now >= found->second && now - found->second < kStretchSeconds) {
        return false;
    }
    // Fresh entries survive this, so the map can still outgrow the threshold.
    if (sentAt_.size() >= kForgetAbove) {
        forgetExpired(now);
    }
    sentAt_.insert_or_assign(failure, now);
    return true;
}

void ServerReportLimiter::forgetExpired(double now) {
    for (auto it = sentAt_.begin(); it != sentAt_.end();) {
        const bool expired = now < it->second || now - it->second >= kStretchSeconds;
        it = expired ? sentAt_.erase(it) : std::next(it);
    }
}
