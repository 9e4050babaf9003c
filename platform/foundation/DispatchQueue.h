#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace fnd {

// Background work that does not need an operation object: shared pools per
// priority and serial queues that run their tasks one at a time, in order.
// A task that throws is reported on the console; the queue carries on.
// Every function is thread-safe.
class DispatchQueue {
public:
    using Task = std::function<void()>;
    enum class Priority { High, Default, Low, Background };

    // A process-wide pool of a few threads; tasks start in order but may run
    // side by side. Threads start when work needs them.
    static DispatchQueue& global(Priority priority = Priority::Default);
    // A queue with a thread of its own. Tasks already handed to it still run
    // after the last reference to the queue is gone; the thread then ends.
    static std::shared_ptr<DispatchQueue> makeSerial(std::string name);

    // Runs `task` once on a new thread that nobody joins, named `name`.
    // Returns false (and reports it) when no thread could be started. Start
    // every such thread here, not with std::thread's detach(): a thread
    // detached after its start blinds the sanitized build's leak check to
    // the thread that later gets its id.
    static bool startDetachedThread(std::string name, Task task);
    // Lets go of `thread` from the thread itself, which cannot join itself:
    // a new thread joins it once it has ended (rather than detach(), for the
    // reason above).
    static void joinElsewhere(std::thread thread);
    // Names the calling thread for debuggers and `top` (15 characters at most).
    static void setCurrentThreadName(std::string_view name);

    // For the end of a process: every queue's workers end once they have
    // run what they were given, and with them everything they kept for
    // their thread (thread_local values, the libraries' per-thread data).
    // Waits for that for at most `limitSeconds` and answers whether they all
    // ended. Queues go on with new workers for later tasks. The leak check
    // at exit may overlook a thread that is still alive (see
    // startDetachedThread), so none is left to hold anything.
    static bool endWorkers(double limitSeconds);

    void async(Task task);
    const std::string& name() const;

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    DispatchQueue(std::string name, std::size_t threadCount);
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fnd
