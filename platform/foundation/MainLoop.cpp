/*
 * Keeps posted tasks and timers in one queue sorted by due time on the Clock and runs them on
 * whichever thread drives the loop. MainLoop and Timer forward to LoopCore, which takes an entry
 * out under its mutex, runs it with the mutex released, and then puts a repeating timer back.
 * run() and pumpUntil() work in rounds of runPending(), while advance() pops entries itself and
 * moves the virtual clock to each due time.
 */
#include "platform/foundation/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace fnd {

namespace {

// A non-positive interval becomes this small one, so that a timer can never
// make advance() spin at one instant.
constexpr double kMinimumTimerInterval = 0.0001;

// Tasks that keep posting more work at one instant would hang advance() for
// ever; past this many without the clock moving we report it and stop.
constexpr int kMaximumTasksAtOneInstant = 1'000'000;

// How often pumpUntil looks at its predicate when nothing is posted.
constexpr auto kPredicateRecheck = std::chrono::milliseconds(5);

// Keeps an exception from leaving the loop. runPopped() relies on this: a repeating timer whose
// callback throws still reaches rescheduleOrRetire() and fires again.
void runGuarded(const MainLoop::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        Log::error(std::string("main loop: a task threw: ") + error.what());
    } catch (...) {
        Log::error("main loop: a task threw an unknown exception");
    }
}

// Queue position. The defaulted comparison looks at due first and then at sequence, so {2.0, 5}
// comes before {2.0, 8}, and both before {2.5, 1}. Sequence numbers are not reused, which makes
// each key unique.
struct Key {
    double due;
    std::uint64_t sequence;
    auto operator<=>(const Key&) const = default;
};

// Wakes a thread that waits in performOnMainAndWait once the task ran or was
// dropped, whichever comes first.
class Completion {
public:
    void finish() {
        std::scoped_lock lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
};

// Signals the completion when the task holding it is destroyed, which covers both a task that ran
// and one that reset() dropped. Copying is deleted because the end of a copy would signal too
// early.
class FinishOnDestruction {
public:
    explicit FinishOnDestruction(std::shared_ptr<Completion> completion)
        : completion_(std::move(completion)) {}
    FinishOnDestruction(const FinishOnDestruction&) = delete;
    FinishOnDestruction& operator=(const FinishOnDestruction&) = delete;
    ~FinishOnDestruction() { completion_->finish(); }

private:
    std::shared_ptr<Completion> completion_;
};

} // namespace

struct Timer::Private {
    double interval = 0.0;
    bool repeats = false;
    // Written under the loop's mutex but read without it by isValid() and Timer::invalidate(),
    // hence atomic.
    std::atomic<bool> valid{true};
    // Guarded by the loop's mutex.
    std::shared_ptr<MainLoop::Task> task;
    // Key of the timer's queue entry; empty while the callback runs, when there is no entry to
    // erase.
    std::optional<Key> scheduledAt;
};

namespace detail {

// Functions whose names end in Locked expect the caller to hold mutex_. It is not recursive, so
// tasks and done() predicates, which may call back into the loop, run without it.
class LoopCore {
public:
    void bindToCurrentThread() { mainThread_.store(std::this_thread::get_id()); }
    bool isMainThread() const { return mainThread_.load() == std::this_thread::get_id(); }
    bool hasMainThread() const { return mainThread_.load() != std::thread::id(); }

    void postAfter(double seconds, MainLoop::Task task) {
        if (!task) {
            return;
        }
        std::scoped_lock lock(mutex_);
        Entry entry;
        entry.task = std::move(task);
        insertLocked(Clock::monotonic() + std::max(seconds, 0.0), std::move(entry));
    }

    std::shared_ptr<Timer> schedule(double interval, bool repeats, MainLoop::Task task) {
        auto d = std::make_shared<Timer::Private>();
        d->interval = std::max(interval, kMinimumTimerInterval);
        d->repeats = repeats;
        d->task = std::make_shared<MainLoop::Task>(std::move(task));
        auto timer = fnd::make<Timer>(d);
        // Entry and key are recorded under one lock; otherwise another thread could pop the timer
        // before scheduledAt is set, leaving a key for an entry that is gone.
        std::scoped_lock lock(mutex_);
        Entry entry;
        entry.timer = timer;
        d->scheduledAt = insertLocked(Clock::monotonic() + d->interval, std::move(entry));
        return timer;
    }

    void invalidate(Timer& timer) {
        // The loop's entry may hold the last reference to the timer; it must
        // not die before this function is done with it.
        auto keepAlive = timer.weak_from_this().lock();
        std::shared_ptr<MainLoop::Task> droppedTask;
        std::optional<Entry> droppedEntry;
        {
            std::scoped_lock lock(mutex_);
            timer.d_->valid = false;
            droppedTask = std::move(timer.d_->task);
            // Without a key there is no entry to remove. If the callback is running now, the
            // cleared valid flag keeps rescheduleOrRetire() from putting the timer back.
            if (timer.d_->scheduledAt) {
                auto found = queue_.find(*timer.d_->scheduledAt);
                if (found != queue_.end()) {
                    droppedEntry = std::move(found->second);
                    queue_.erase(found);
                }
                timer.d_->scheduledAt.reset();
            }
        }
        // Captured objects are destroyed here, outside the lock, because their
        // destructors may post.
    }

    int runPending() {
        // Both limits are taken once, so the round is finite. If nextSequence_ is 7, entries up to
        // 6 may run; a task posted meanwhile gets 7 and waits, as does a repeating timer put back
        // after firing.
        const std::uint64_t sequenceLimit = currentSequence();
        const double now = Clock::monotonic();
        int count = 0;
        while (auto popped = popDue(now, sequenceLimit)) {
            runPopped(*popped);
            ++count;
        }
        return count;
    }

    bool hasWorkDueWithin(double seconds) const {
        std::scoped_lock lock(mutex_);
        const double horizon = Clock::monotonic() + std::max(seconds, 0.0);
        for (const auto& [key, entry] : queue_) {
            if (key.due > horizon) {
                break;
            }
            if (!entry.timer || !entry.timer->d_->repeats) {
                return true;
            }
        }
        return false;
    }

    // One round and one check of done() happen even with a limit of zero. The limit runs on the
    // steady clock, so it also expires while virtual time stands still.
    bool pumpUntil(const std::function<bool()>& done, double limitSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + toDuration(std::max(limitSeconds, 0.0));
        for (;;) {
            runPending();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::unique_lock lock(mutex_);
            const auto wakeAt = std::min({deadline, std::chrono::steady_clock::now() + kPredicateRecheck,
                                          nextRealWakeLocked(deadline)});
            wake_.wait_until(lock, wakeAt, [this] { return hasDueWorkLocked(); });
        }
    }

    void advance(double seconds) {
        if (!Clock::isVirtual()) {
            Log::warning("main loop: advance() needs the virtual clock; running pending work only");
            runPending();
            return;
        }
        // Example: from 10.0, advance(2.0) with a repeating 0.5 s timer due at 10.5 fires at 10.5,
        // 11.0, 11.5 and 12.0. The timer is put back before the next popDue(), and an entry due
        // exactly at the target still runs.
        const double target = Clock::monotonic() + std::max(seconds, 0.0);
        int tasksAtThisInstant = 0;
        double instant = Clock::monotonic();
        while (auto popped = popDue(target, std::numeric_limits<std::uint64_t>::max())) {
            Clock::advanceVirtualTimeTo(popped->key.due);
            // The clock is read back because an entry may have been due before the advance began.
            // A changed reading restarts the count, so only work piling up at one instant reaches
            // the limit.
            const double nowReading = Clock::monotonic();
            if (nowReading != instant) {
                instant = nowReading;
                tasksAtThisInstant = 0;
            }
            if (++tasksAtThisInstant > kMaximumTasksAtOneInstant) {
                Log::error("main loop: tasks keep posting work at one instant; advance() stops");
                break;
            }
            runPopped(*popped);
        }
        Clock::advanceVirtualTimeTo(target);
    }

    void run() {
        for (;;) {
            runPending();
            std::unique_lock lock(mutex_);
            // Checked before looking for more due work, so tasks that keep posting cannot hold off
            // quit(). The flag is cleared so that run() can be called again.
            if (quitRequested_) {
                quitRequested_ = false;
                return;
            }
            if (hasDueWorkLocked()) {
                continue;
            }
            const auto predicate = [this] { return quitRequested_ || hasDueWorkLocked(); };
            const auto far = std::chrono::steady_clock::time_point::max();
            const auto wakeAt = nextRealWakeLocked(far);
            if (wakeAt == far) {
                wake_.wait(lock, predicate);
            } else {
                wake_.wait_until(lock, wakeAt, predicate);
            }
        }
    }

    void quit() {
        std::scoped_lock lock(mutex_);
        quitRequested_ = true;
        wake_.notify_all();
    }

    void reset() {
        // Filled under the lock but destroyed after its release, because destructors of captured
        // objects may post. Destroying a task from performOnMainAndWait() also releases its
        // waiting thread.
        std::map<Key, Entry> dropped;
        std::vector<std::shared_ptr<MainLoop::Task>> droppedTasks;
        {
            std::scoped_lock lock(mutex_);
            dropped.swap(queue_);
            for (auto& [key, entry] : dropped) {
                if (entry.timer) {
                    entry.timer->d_->valid = false;
                    entry.timer->d_->scheduledAt.reset();
                    droppedTasks.push_back(std::move(entry.timer->d_->task));
                }
            }
            // A timer whose callback is running is not in the queue, so the loop above did not see
            // it; the new number makes rescheduleOrRetire() leave it out.
            ++generation_;
            quitRequested_ = false;
        }
    }

private:
    struct Entry {
        MainLoop::Task task;
        std::shared_ptr<Timer> timer;
    };

    struct Popped {
        Key key;
        std::uint64_t generation = 0;
        MainLoop::Task task;
        std::shared_ptr<Timer> timer;
        std::shared_ptr<MainLoop::Task> timerTask;
    };

    static std::chrono::steady_clock::duration toDuration(double seconds) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }

    Key insertLocked(double due, Entry entry) {
        const Key key{due, nextSequence_++};
        queue_.emplace(key, std::move(entry));
        wake_.notify_all();
        return key;
    }

    std::uint64_t currentSequence() {
        std::scoped_lock lock(mutex_);
        return nextSequence_;
    }

    bool hasDueWorkLocked() const {
        return !queue_.empty() && queue_.begin()->first.due <= Clock::monotonic();
    }

    // On the real clock the loop must wake up for the next timer; on the
    // virtual clock nothing falls due while it waits.
    std::chrono::steady_clock::time_point
    nextRealWakeLocked(std::chrono::steady_clock::time_point otherwise) const {
        if (queue_.empty() || Clock::isVirtual()) {
            return otherwise;
        }
        const double wait = std::max(queue_.begin()->first.due - Clock::monotonic(), 0.0);
        if (wait > 1e6) {
            return otherwise;
        }
        return std::min(otherwise, std::chrono::steady_clock::now() + toDuration(wait));
    }

    // Entries posted after `sequenceLimit` wait for a later round, so that a
    // task that posts again cannot keep runPending() busy for ever.
    std::optional<Popped> popDue(double now, std::uint64_t sequenceLimit) {
        std::scoped_lock lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end() && it->first.due <= now; ++it) {
            // Skipped, not the end of the search, since a late post can have an early due time.
            // With a limit of 9 and both entries due, {1.0, 9} is passed over and {2.0, 3} behind
            // it is taken.
            if (it->first.sequence >= sequenceLimit) {
                continue;
            }
            Popped popped;
            popped.key = it->first;
            popped.generation = generation_;
            popped.task = std::move(it->second.task);
            popped.timer = std::move(it->second.timer);
            if (popped.timer) {
                popped.timer->d_->scheduledAt.reset();
                // This second reference keeps the callback alive while it runs, even if it
                // invalidates its own timer and so drops the timer's reference.
                popped.timerTask = popped.timer->d_->task;
            }
            queue_.erase(it);
            return popped;
        }
        return std::nullopt;
    }

    void runPopped(Popped& popped) {
        if (!popped.timer) {
            runGuarded(popped.task);
            return;
        }
        // A timer may have been scheduled with an empty task; calling that would throw, so the
        // firing passes without a call.
        if (popped.timerTask && *popped.timerTask) {
            runGuarded(*popped.timerTask);
        }
        rescheduleOrRetire(popped);
    }

    void rescheduleOrRetire(Popped& popped) {
        auto& d = *popped.timer->d_;
        std::shared_ptr<MainLoop::Task> retiredTask;
        std::scoped_lock lock(mutex_);
        if (popped.generation != generation_ || !d.valid) {
            return;
        }
        // A one-shot timer stays valid during its callback and becomes invalid only here, unless
        // it was invalidated earlier.
        if (!d.repeats) {
            d.valid = false;
            retiredTask = std::move(d.task);
            return;
        }
        Entry entry;
        entry.timer = popped.timer;
        d.scheduledAt = insertLocked(nextDue(popped.key.due, d.interval), std::move(entry));
    }

    // Stays on the grid set by the previous due time. With a previous due time of 10 and an
    // interval of 2, a reading of 11 gives 12; a reading of 15 gives 12 + (floor(3 / 2) + 1) * 2 =
    // 16, so the firings at 12 and 14 are skipped.
    static double nextDue(double previousDue, double interval) {
        const double now = Clock::monotonic();
        double next = previousDue + interval;
        if (next <= now) {
            next += (std::floor((now - next) / interval) + 1.0) * interval;
        }
        return next;
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Entry> queue_;
    std::uint64_t nextSequence_ = 0;
    std::uint64_t generation_ = 0;
    bool quitRequested_ = false;
    std::atomic<std::thread::id> mainThread_{};
};

} // namespace detail

MainLoop& MainLoop::main() {
    // Never destroyed: worker threads and timers may still reach it while the
    // process exits.
    static MainLoop* loop = new MainLoop();
    return *loop;
}

MainLoop::MainLoop()
    : core_(std::make_unique<detail::LoopCore>()), inFlight_(std::make_shared<std::atomic<int>>(0)) {}
MainLoop::~MainLoop() = default;

void MainLoop::bindToCurrentThread() {
    core_->bindToCurrentThread();
}
bool MainLoop::isMainThread() const {
    return core_->isMainThread();
}

void MainLoop::post(Task task) {
    core_->postAfter(0.0, std::move(task));
}
void MainLoop::postAfter(double seconds, Task task) {
    core_->postAfter(seconds, std::move(task));
}

void MainLoop::performOnMainAndWait(const Task& task) {
    if (isMainThread() || !core_->hasMainThread()) {
        runGuarded(task);
        return;
    }
    auto completion = std::make_shared<Completion>();
    auto finisher = std::make_shared<FinishOnDestruction>(completion);
    // The local finisher is moved into the task; a reference left here would keep wait() from
    // returning. The task can be captured by reference because the caller stays in wait() until
    // the closure is destroyed.
    post([finisher = std::move(finisher), &task] { runGuarded(task); });
    completion->wait();
}

std::shared_ptr<Timer> MainLoop::scheduleRepeating(double interval, Task task) {
    return core_->schedule(interval, true, std::move(task));
}

std::shared_ptr<Timer> MainLoop::scheduleOnce(double interval, Task task) {
    return core_->schedule(interval, false, std::move(task));
}

void MainLoop::run() {
    core_->run();
}
void MainLoop::quit() {
    core_->quit();
}
int MainLoop::runPending() {
    return core_->runPending();
}

bool MainLoop::hasWorkDueWithin(double seconds) const {
    return core_->hasWorkDueWithin(seconds);
}

bool MainLoop::pumpUntil(const std::function<bool()>& done, double limitSeconds) {
    return core_->pumpUntil(done, limitSeconds);
}

MainLoop::WorkInFlight MainLoop::beginWork() {
    // The counter outlives the loop for tokens that die late on other threads.
    auto counter = inFlight_;
    ++*counter;
    // A shared_ptr made from null with a deleter still runs the deleter when its last copy goes,
    // so the token needs no object of its own.
    return WorkInFlight(nullptr, [counter](void*) { --*counter; });
}

int MainLoop::workInFlight() const {
    return inFlight_->load();
}

bool MainLoop::pumpUntilIdle(double limitSeconds) {
    // The counter is read before the queue. If a worker posts its answer and then drops its token,
    // a count of zero means the answer was already queued; the other order could miss it in
    // between.
    return pumpUntil([this] { return workInFlight() == 0 && !hasWorkDueWithin(0); }, limitSeconds);
}

void MainLoop::advance(double seconds) {
    core_->advance(seconds);
}
void MainLoop::reset() {
    core_->reset();
}

Timer::Timer(fnd::Passkey, std::shared_ptr<Private> d) : d_(std::move(d)) {}
Timer::~Timer() = default;

void Timer::invalidate() {
    if (d_->valid) {
        MainLoop::main().core_->invalidate(*this);
    }
}

bool Timer::isValid() const {
    return d_->valid;
}
double Timer::interval() const {
    return d_->interval;
}

} // namespace fnd
