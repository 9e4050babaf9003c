/*
 * Uploads the stored reports still unsent, one after another on a background queue, and tries
 * again later while some fail. Each start renews the retry allowance, and the flags keep one pass
 * and one waiting retry at a time.
 */
#include "Classes/AnemometerSDK/UnsentReportSender.h"

#include <filesystem>
#include <system_error>

#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TaskAndReply.h"

std::shared_ptr<UnsentReportSender> UnsentReportSender::make() {
    return fnd::make<UnsentReportSender>();
}

void UnsentReportSender::start() {
    retriesLeft_ = kMaximumRetries;
    sendNow();
}

void UnsentReportSender::sendNow() {
    std::error_code error;
    // Checked before a store is made, because making one would create the database.
    if (sending_ || !std::filesystem::exists(TLSensorHistory::defaultDatabasePath(), error)) {
        return;
    }
    sending_ = true;
    auto queue = fnd::DispatchQueue::makeSerial("onsite_report_queue");
    auto sendAll = [] {
        const auto store = TLSensorHistory::init();
        bool allSent = true;
        for (const std::int64_t id : store->unsentReportIds()) {
            fnd::Log::info(fnd::format("sending unsent onsite report %@", id));
            // The upload stands first in the condition, so one failure does not keep later reports
            // from being tried.
            allSent = store->transmitReport(id) && allSent;
        }
        return allSent;
    };
    fnd::postTaskAndReply(
        *queue, std::move(sendAll), [this](bool allSent) { finished(allSent); }, replies_);
}

void UnsentReportSender::finished(bool allSent) {
    sending_ = false;
    if (allSent || retryScheduled_ || retriesLeft_ <= 0) {
        return;
    }
    --retriesLeft_;
    retryScheduled_ = true;
    // A weak reference, so a waiting retry does not keep the sender alive.
    std::weak_ptr<UnsentReportSender> weakSelf = weak_from_this();
    fnd::MainLoop::main().postAfter(kRetrySeconds, [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->retryScheduled_ = false;
            self->sendNow();
        }
    });
}
