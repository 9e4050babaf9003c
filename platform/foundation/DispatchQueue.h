#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // Returns false (and reports it) when no thread could be started.
    static bool startDetachedThread(std::string name, Task task);
    // Names the calling thread for debuggers and `top` (15 characters at most).
    static void setCurrentThreadName(std::string_view name);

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
