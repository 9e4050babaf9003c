/*
 * Keeps one process-wide set of (database path, row id) pairs: the constructor sleeps until its
 * pair is absent and then inserts it, the destructor erases it.
 */
#include "Classes/AnemometerSDK/ReportUploadClaim.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct ClaimedRows {
    std::mutex lock;
    std::condition_variable released;
    std::set<std::pair<std::string, std::int64_t>> rows;
};

ClaimedRows& claimedRows() {
    static ClaimedRows rows;
    return rows;
}

} // namespace

ReportUploadClaim::ReportUploadClaim(std::string databasePath, std::int64_t internalId)
    : databasePath_(std::move(databasePath)), internalId_(internalId) {
    auto& claimed = claimedRows();
    std::unique_lock guard(claimed.lock);
    claimed.released.wait(guard, [&] { return !claimed.rows.contains({databasePath_, internalId_}); });
    claimed.rows.insert({databasePath_, internalId_});
}

ReportUploadClaim::~ReportUploadClaim() {
    auto& claimed = claimedRows();
    {
        std::scoped_lock guard(claimed.lock);
        claimed.rows.erase({databasePath_, internalId_});
    }
    // Wakes every waiter, because all share one condition variable but may want different rows:
    // notify_one could rouse a waiter whose row is still held.
    claimed.released.notify_all();
}
