#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace fnd {

// Objects that others keep alive, listed without keeping them alive, so
// that one place can reach every one still in use (the queues' states, at
// the end of the process). Any thread may add and read.
class WeakList {
public:
    void add(const std::shared_ptr<void>& item);
    // Those still alive, held for as long as the caller keeps the vector.
    std::vector<std::shared_ptr<void>> alive();

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<void>> items_;
};

} // namespace fnd
