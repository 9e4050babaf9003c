/*
 * Collects hits in memory, mirrors them in a local file and posts them in JSON batches. A hit
 * enters through record(), is numbered by State::append() and reaches the file on the main loop's
 * next turn; dispatch() posts the oldest hits and finishDispatch() removes them after a 2xx
 * answer. What the methods share sits in State behind one non-recursive mutex: State's own methods
 * expect it locked, and a method that locks it must not be called while it is held. A token ties
 * each answer to its dispatch, so one that arrives after an opt-out, a reset or a reload for
 * another data home is ignored.
 */
#include "platform/kit/Analytics.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/kit/AnalyticsHitStore.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/net/HttpRequest.h"

namespace kit {

namespace {

// Filled by the first setTrackUncaughtExceptions(true) with the handler that std::set_terminate()
// replaced.
std::terminate_handler analyticsPreviousTerminateHandler = nullptr;

// A random (version 4) id in its usual text form.
std::string makeAnalyticsClientId() {
    std::random_device device;
    unsigned char bytes[16];
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(device() & 0xFF);
    }
    // The top four bits of byte 6 hold the version and the top two of byte 8 the variant; the
    // other bits stay random. For example 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in
    // byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

constexpr double kAnalyticsRequestTimeout = 30;

} // namespace

struct Analytics::State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<AnalyticsTracker>> trackers;
    bool optOut = false;
    double interval = 0;
    bool trackExceptions = false;
    bool handlerInstalled = false;
    std::shared_ptr<fnd::Timer> timer;

    // The hit file of the data home they were read from.
    std::optional<std::uint64_t> loadedGeneration;
    std::filesystem::path path;
    std::string clientId;
    std::vector<AnalyticsHit> hits;
    std::uint64_t nextSequence = 1;

    bool dispatching = false;
    // Raised whenever a dispatch starts or the hits it was made from are dropped or reloaded;
    // finishDispatch() acts only on an answer that carries the current value.
    unsigned long dispatchToken = 0;
    // Hits noted since the file was last written; one write takes a burst.
    bool dirty = false;
    // True while a saveIfDirty() call is posted, so that further hits don't post another.
    bool saveScheduled = false;
    fnd::OperationQueue queue{"analytics", 1};

    // With the mutex held.
    void ensureLoaded() {
        const std::uint64_t generation = fnd::AppDirectories::homeGeneration();
        // An empty optional equals no generation, so the first use always loads.
        if (loadedGeneration == generation) {
            return;
        }
        path = AnalyticsHitStore::defaultPath();
        auto contents = AnalyticsHitStore(path).load();
        clientId = std::move(contents.clientId);
        hits = std::move(contents.hits);
        // Both the next sequence number and dispatch(), which takes hits from the front, rely on
        // ascending order. If the last stored hit has sequence 41, the next one gets 42.
        std::sort(hits.begin(), hits.end(),
                  [](const AnalyticsHit& a, const AnalyticsHit& b) { return a.sequence < b.sequence; });
        nextSequence = hits.empty() ? 1 : hits.back().sequence + 1;
        loadedGeneration = generation;
        dirty = false;
        // A dispatch for another home must not take hits off this one.
        dispatching = false;
        ++dispatchToken;
    }

    // Writes the whole list to the path it was loaded for, so ensureLoaded() or setOptOut() must
    // have set that path first.
    void save() {
        dirty = false;
        AnalyticsHitStore(path).save({clientId, hits});
    }

    // Writes on the main loop's next turn.
    void scheduleSave() {
        dirty = true;
        if (saveScheduled) {
            return;
        }
        saveScheduled = true;
        fnd::MainLoop::main().post([] { Analytics::shared().saveIfDirty(); });
    }

    void append(AnalyticsHit hit) {
        ensureLoaded();
        // Happens with the first hit of a new file and with the first one after an opt-out, which
        // clears the id.
        if (clientId.empty()) {
            clientId = makeAnalyticsClientId();
        }
        hit.sequence = nextSequence++;
        hit.time = fnd::Clock::now();
        hits.push_back(std::move(hit));
        // Dropping from the front loses the oldest hits: the 1001st hit pushes out one. This can
        // happen while a batch is under way, which is why finishDispatch() removes by sequence
        // number and not by count.
        if (hits.size() > kMaximumStoredHits) {
            hits.erase(hits.begin(),
                       hits.begin() + static_cast<std::ptrdiff_t>(hits.size() - kMaximumStoredHits));
        }
    }
};

// Notes the exception and hands over to the handler that was there before
// (the standard one aborts).
void analyticsTerminateHandler() {
    std::string description = "terminate called without an active exception";
    if (const auto exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& error) {
            description = error.what();
        } catch (...) {
            description = "an exception of an unknown type";
        }
    }
    Analytics::shared().recordUncaughtException("Uncaught exception: " + description);
    if (analyticsPreviousTerminateHandler) {
        analyticsPreviousTerminateHandler();
    }
    // Reached when there was no earlier handler or when it returned; a terminate handler must not
    // return itself.
    std::abort();
}

Analytics& Analytics::shared() {
    // Never destroyed: request callbacks and the terminate handler may reach
    // it while the process ends.
    static Analytics* const instance = new Analytics;
    return *instance;
}

Analytics::Analytics() : state_(std::make_unique<State>()) {}

Analytics::~Analytics() = default;

std::shared_ptr<AnalyticsTracker> Analytics::trackerWithTrackingId(const std::string& trackingId) {
    // The lock covers both the search and the insertion, so two threads asking for the same new id
    // get one tracker.
    std::scoped_lock lock(state_->mutex);
    for (const auto& tracker : state_->trackers) {
        if (tracker->trackingId() == trackingId) {
            return tracker;
        }
    }
    state_->trackers.push_back(std::make_shared<AnalyticsTracker>(trackingId));
    return state_->trackers.back();
}

std::shared_ptr<AnalyticsTracker> Analytics::defaultTracker() const {
    std::scoped_lock lock(state_->mutex);
    return state_->trackers.empty() ? nullptr : state_->trackers.front();
}

bool Analytics::optOut() const {
    std::scoped_lock lock(state_->mutex);
    return state_->optOut;
}

void Analytics::setOptOut(bool optOut) {
    std::scoped_lock lock(state_->mutex);
    state_->optOut = optOut;
    if (!optOut) {
        return;
    }
    state_->hits.clear();
    state_->clientId.clear();
    state_->dirty = false;
    // A batch already posted can't be recalled, but the new token makes its answer count for
    // nothing, and dispatch() is free to run again after opting back in.
    state_->dispatching = false;
    ++state_->dispatchToken;
    // Marks the now empty list as loaded for the current home. After opting back in, the next hit
    // starts a fresh list and a new client id.
    state_->loadedGeneration = fnd::AppDirectories::homeGeneration();
    state_->path = AnalyticsHitStore::defaultPath();
    AnalyticsHitStore(state_->path).remove();
}

double Analytics::dispatchInterval() const {
    std::scoped_lock lock(state_->mutex);
    return state_->interval;
}

void Analytics::setDispatchInterval(double seconds) {
    std::scoped_lock lock(state_->mutex);
    state_->interval = seconds;
    // The old timer must go first, or changing the interval would leave two timers dispatching.
    if (state_->timer) {
        state_->timer->invalidate();
        state_->timer.reset();
    }
    if (seconds > 0) {
        state_->timer =
            fnd::MainLoop::main().scheduleRepeating(seconds, [] { Analytics::shared().dispatch(); });
    }
}

bool Analytics::trackUncaughtExceptions() const {
    std::scoped_lock lock(state_->mutex);
    return state_->trackExceptions;
}

void Analytics::setTrackUncaughtExceptions(bool track) {
    std::scoped_lock lock(state_->mutex);
    state_->trackExceptions = track;
    // Installed only once: a second std::set_terminate() would return this same handler as the
    // previous one, and it would then call itself without end. Turning tracking off leaves it in
    // place; recordUncaughtException() checks the flag instead.
    if (track && !state_->handlerInstalled) {
        analyticsPreviousTerminateHandler = std::set_terminate(analyticsTerminateHandler);
        state_->handlerInstalled = true;
    }
}

std::string Analytics::collectAddress() {
    std::string address = fnd::AppConfig::text("analytics_address");
    if (address.empty()) {
        address = fnd::AppConfig::serverBaseAddress() + "analytics/collect";
    }
    return address;
}

std::vector<AnalyticsHit> Analytics::pendingHits() const {
    std::scoped_lock lock(state_->mutex);
    if (state_->optOut) {
        return {};
    }
    // May read the file even though the method is const, since constness does not reach through
    // the state_ pointer. The caller gets a copy.
    state_->ensureLoaded();
    return state_->hits;
}

bool Analytics::isDispatching() const {
    std::scoped_lock lock(state_->mutex);
    return state_->dispatching;
}

void Analytics::record(AnalyticsHit hit) {
    std::scoped_lock lock(state_->mutex);
    if (!state_->optOut) {
        state_->append(std::move(hit));
        state_->scheduleSave();
    }
}

void Analytics::saveIfDirty() {
    std::scoped_lock lock(state_->mutex);
    // Cleared before anything else, so that a hit noted after this call posts a new save.
    state_->saveScheduled = false;
    // Hits of a data home that has since been left were read from its file
    // and are not written anywhere else.
    if (state_->dirty && !state_->optOut &&
        state_->loadedGeneration == fnd::AppDirectories::homeGeneration()) {
        state_->save();
    }
    state_->dirty = false;
}

void Analytics::recordUncaughtException(const std::string& description) {
    // The program is ending; if this thread ended it while holding the lock,
    // waiting for it would hang instead of ending.
    std::unique_lock lock(state_->mutex, std::try_to_lock);
    if (!lock.owns_lock() || !state_->trackExceptions || state_->optOut) {
        return;
    }
    AnalyticsHit hit;
    hit.type = AnalyticsHitType::Exception;
    hit.trackingId = state_->trackers.empty() ? std::string() : state_->trackers.front()->trackingId();
    hit.description = fnd::Log::redact(description);
    hit.fatal = true;
    state_->append(std::move(hit));
    // The program ends now: write at once.
    state_->save();
}

// Takes a batch under the lock, then builds and queues the request without it, so the mutex is not
// held over calls into the network classes.
void Analytics::dispatch() {
    std::string body;
    unsigned long token = 0;
    std::uint64_t lastSequence = 0;
    {
        std::scoped_lock lock(state_->mutex);
        if (state_->optOut) {
            return;
        }
        // Must come before the check of dispatching, because loading another home's hits clears
        // that flag.
        state_->ensureLoaded();
        if (state_->dispatching || state_->hits.empty()) {
            return;
        }
        const std::size_t count = std::min(state_->hits.size(), kMaximumHitsPerDispatch);
        fnd::Value hits = fnd::Value::array();
        for (std::size_t i = 0; i < count; ++i) {
            hits.push_back(state_->hits[i].toValue());
        }
        // Hits noted while the request is under way get higher numbers and so survive the removal
        // in finishDispatch().
        lastSequence = state_->hits[count - 1].sequence;
        body = fnd::toJson({{"client_id", state_->clientId}, {"hits", std::move(hits)}});
        state_->dispatching = true;
        token = ++state_->dispatchToken;
    }
    auto request = net::HttpRequest::make(collectAddress());
    request->setMethod("POST");
    request->addRequestHeader("Content-Type", "application/json");
    request->setBody(std::move(body));
    request->setTimeoutSeconds(kAnalyticsRequestTimeout);
    request->setDownloadCache(nullptr);
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->setOnSuccess([token, lastSequence](net::HttpRequest& reply) {
        // An answer alone is not enough: 204 counts as accepted, while 404 or 500 keeps the hits
        // waiting.
        const int status = reply.responseStatusCode();
        Analytics::shared().finishDispatch(token, lastSequence, status >= 200 && status < 300);
    });
    request->setOnFailure([token, lastSequence](net::HttpRequest&) {
        Analytics::shared().finishDispatch(token, lastSequence, false);
    });
    state_->queue.addOperation(std::move(request));
}

void Analytics::finishDispatch(unsigned long token, std::uint64_t lastSequence, bool accepted) {
    bool more = false;
    {
        std::scoped_lock lock(state_->mutex);
        // A stale answer must not touch dispatching either, since that flag may belong to a newer
        // dispatch.
        if (token != state_->dispatchToken) {
            return;
        }
        state_->dispatching = false;
        if (!accepted) {
            fnd::Log::info("analytics: the endpoint took no hits; " + std::to_string(state_->hits.size()) +
                           " wait for the next dispatch");
            return;
        }
        std::erase_if(state_->hits,
                      [lastSequence](const AnalyticsHit& hit) { return hit.sequence <= lastSequence; });
        // Written at once, not on the next turn, which narrows the time in which a restart would
        // send accepted hits again.
        state_->save();
        more = !state_->hits.empty();
    }
    // Called after the lock is released, because dispatch() locks the same mutex. A backlog of 250
    // hits thus goes out as 100, 100 and 50, and a refused batch ends the chain.
    if (more) {
        dispatch();
    }
}

void Analytics::resetForTests() {
    std::scoped_lock lock(state_->mutex);
    state_->trackers.clear();
    state_->optOut = false;
    state_->interval = 0;
    if (state_->timer) {
        state_->timer->invalidate();
        state_->timer.reset();
    }
    state_->trackExceptions = false;
    // Forces ensureLoaded() to read the file again, which also sets the next sequence number anew.
    // The terminate handler stays installed, and handlerInstalled with it.
    state_->loadedGeneration.reset();
    state_->clientId.clear();
    state_->hits.clear();
    state_->dispatching = false;
    ++state_->dispatchToken;
    state_->dirty = false;
    state_->saveScheduled = false;
}

} // namespace kit
