#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace fnd {

// A process-wide handler that callers may replace, with a fallback that an
// empty handler brings back. The handler runs outside the lock, so that it
// may itself replace the handler or report again. Thread-safe.
template <typename Event> class ProcessHandler {
public:
    using Handler = std::function<void(const Event&)>;

    explicit ProcessHandler(Handler fallback) : fallback_(fallback), handler_(std::move(fallback)) {}

    void operator()(const Event& event) const {
        Handler handler;
        {
            std::scoped_lock guard(lock_);
            handler = handler_;
        }
        handler(event);
    }

    // Returns the handler it replaces.
    Handler replace(Handler handler) {
        std::scoped_lock guard(lock_);
        Handler previous = std::move(handler_);
        handler_ = handler ? std::move(handler) : fallback_;
        return previous;
    }

private:
    mutable std::mutex lock_;
    const Handler fallback_;
    Handler handler_;
};

} // namespace fnd
