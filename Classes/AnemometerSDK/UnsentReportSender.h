#pragma once

#include <memory>

#include "platform/foundation/Passkey.h"
#include "platform/foundation/ReplyScope.h"

// Sends the onsite reports that were posted but never confirmed by the server
// (the application ended mid-upload, the network was away). Each report goes
// with its own client id, so one that did arrive is not stored twice.
//
// There is no way here to be told that the network is back, so while reports
// stay unsent the sender tries again every kRetrySeconds, at most
// kMaximumRetries times per start. Main thread; the uploads run on a serial
// queue of their own.
class UnsentReportSender : public std::enable_shared_from_this<UnsentReportSender> {
public:
    static constexpr double kRetrySeconds = 60;
    static constexpr int kMaximumRetries = 30;

    explicit UnsentReportSender(fnd::Passkey) {}
    static std::shared_ptr<UnsentReportSender> make();

    // Sends what is unsent now, unless a run is under way; restarts the
    // count of retries. Without a report store nothing is opened or made.
    void start();
    bool isSending() const { return sending_; }

private:
    void sendNow();
    void finished(bool allSent);

    bool sending_ = false;
    bool retryScheduled_ = false;
    int retriesLeft_ = kMaximumRetries;
    // Last, so that it goes first: no answer reaches a sender half gone.
    fnd::ReplyScope replies_;
};
