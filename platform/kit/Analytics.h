#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/AnalyticsHit.h"

namespace kit {

class AnalyticsTracker;

// The analytics service of the process: its trackers, the user's opt-out,
// the dispatch of noted hits to the collecting endpoint, and the report of
// an exception that ends the program.
//
// Hits are kept in the local hit file (AnalyticsHitStore, under the data
// home's Library), written on the main loop's next turn after they are
// noted (one write for a burst), so that a restart loses none; at most
// kMaximumStoredHits are kept, the oldest going first. Every
// dispatch interval, and whenever dispatch() is called, up to
// kMaximumHitsPerDispatch of them are posted as one JSON batch
// {"client_id", "hits": [...]} to collectAddress(); those the endpoint
// accepts (a 2xx answer) leave the file, the others wait for the next
// dispatch. The client id is a random id made with the first hit and kept
// in the same file; it names no user.
//
// While opted out nothing is noted, kept or sent: opting out drops the
// waiting hits and deletes the file with its client id.
//
// Thread-safe; timers and request callbacks run on the main loop.
class Analytics {
public:
    static Analytics& shared();

    // The tracker for the property; the same one for the same id. The first
    // one made is the default tracker.
    std::shared_ptr<AnalyticsTracker> trackerWithTrackingId(const std::string& trackingId);
    // Null until a tracker has been made.
    std::shared_ptr<AnalyticsTracker> defaultTracker() const;

    bool optOut() const;
    void setOptOut(bool optOut);

    // Seconds between automatic dispatches; 0 or less dispatches only when
    // asked. The timer runs on the main loop.
    double dispatchInterval() const;
    void setDispatchInterval(double seconds);

    // An exception that escapes to std::terminate is noted as a fatal
    // exception hit (redacted) and written to the hit file before the
    // program ends; it is sent at the next start.
    bool trackUncaughtExceptions() const;
    void setTrackUncaughtExceptions(bool track);

    // Sends what waits now, unless a dispatch is under way or nothing waits.
    void dispatch();
    bool isDispatching() const;

    // The config value "analytics_address" (VELMORA_ANALYTICS_ADDRESS), else
    // "analytics/collect" on the server base address.
    static std::string collectAddress();

    // The hits waiting to be sent, oldest first.
    std::vector<AnalyticsHit> pendingHits() const;

    // Tests: no trackers, no timer, not opted out, exceptions not tracked;
    // the hit file is read again at the next use.
    void resetForTests();

    static constexpr std::size_t kMaximumStoredHits = 1000;
    static constexpr std::size_t kMaximumHitsPerDispatch = 100;

    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

private:
    friend class AnalyticsTracker;
    friend void analyticsTerminateHandler();

    Analytics();
    void record(AnalyticsHit hit);
    void saveIfDirty();
    void recordUncaughtException(const std::string& description);
    void finishDispatch(unsigned long token, std::uint64_t lastSequence, bool accepted);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kit
