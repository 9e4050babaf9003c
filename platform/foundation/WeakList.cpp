/*
 * Holds weak references behind one mutex; each add first sweeps out expired entries, so dead ones
 * do not pile up.
 */
#include "platform/foundation/WeakList.h"

#include <utility>

namespace fnd {

void WeakList::add(const std::shared_ptr<void>& item) {
    std::scoped_lock lock(mutex_);
    std::erase_if(items_, [](const std::weak_ptr<void>& listed) { return listed.expired(); });
    items_.push_back(item);
}

std::vector<std::shared_ptr<void>> WeakList::alive() {
    std::scoped_lock lock(mutex_);
    std::vector<std::shared_ptr<void>> found;
    for (const auto& listed : items_) {
        // lock() tests and takes ownership in one step; checking expired() first would leave a
        // gap.
        if (auto item = listed.lock()) {
            found.push_back(std::move(item));
        }
    }
    return found;
}

} // namespace fnd
