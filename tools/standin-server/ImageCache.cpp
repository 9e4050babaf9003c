/*
 * Keeps finished pictures in memory under text keys and hands them out as shared pointers. A
 * request becomes a key, the key is looked up, and on a miss the caller's draw function runs and
 * its result goes to the front of a recency list. The list owns the entries, the hash index holds
 * iterators into it, and a running byte count decides when entries at the back are dropped. These
 * three must change together, so they are touched only under the mutex.
 */
#include "tools/standin-server/ImageCache.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "tools/standin-server/Request.h"

namespace standin {

namespace {

bool neverChangesAPicture(const std::string& key) {
    static const std::array<std::string_view, 8> kIdentityKeys{
        "cache_buster", "device_id", "device_type", "device_os", "vl_ver", "tl_apikey", "v", "activity"};
    return std::find(kIdentityKeys.begin(), kIdentityKeys.end(), key) != kIdentityKeys.end();
}

} // namespace

ImageCache::ImageCache(std::size_t limitBytes) : limitBytes_(limitBytes) {}

std::string ImageCache::keyFor(const Request& request, std::string_view period) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& pair : request.queryPairs) {
        if (!neverChangesAPicture(pair.first)) {
            pairs.push_back(pair);
        }
    }
    // A stable sort keeps repeated names in the order they were sent: a=1&b=2 and b=2&a=1 share a
    // key, but a=1&a=2 and a=2&a=1 do not.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string key = request.path;
    for (const auto& [name, value] : pairs) {
        // Lengths first, so that no value can pass for another key.
        key += '\n' + std::to_string(name.size()) + ':' + name + std::to_string(value.size()) + ':' + value;
    }
    key += '\n';
    key += period;
    return key;
}

std::shared_ptr<const std::string> ImageCache::findOrDraw(const std::string& key,
                                                          const std::function<std::string()>& draw) {
    if (auto cached = find(key)) {
        return cached;
    }
    // Drawn outside the lock: two threads may draw the same picture at once,
    // which costs time but never a wrong answer.
    auto picture = std::make_shared<const std::string>(draw());
    // An empty picture is handed back but not kept, so the next request draws again.
    if (!picture->empty()) {
        store(key, picture);
    }
    return picture;
}

std::shared_ptr<const std::string> ImageCache::find(const std::string& key) {
    std::scoped_lock lock(mutex_);
    auto found = index_.find(key);
    if (found == index_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    // splice relinks the node without copying it, so the iterator held in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->picture;
}

void ImageCache::store(const std::string& key, std::shared_ptr<const std::string> picture) {
    std::scoped_lock lock(mutex_);
    // Another thread may have stored this key since the miss; its entry goes first, or its bytes
    // would be counted twice.
    if (auto found = index_.find(key); found != index_.end()) {
        bytes_ -= found->second->picture->size();
        entries_.erase(found->second);
        index_.erase(found);
    }
    bytes_ += picture->size();
    entries_.push_front({key, std::move(picture)});
    index_[key] = entries_.begin();
    dropBeyondLimitLocked();
}

void ImageCache::setLimitBytes(std::size_t limitBytes) {
    std::scoped_lock lock(mutex_);
    limitBytes_ = limitBytes;
    dropBeyondLimitLocked();
}

// The newest picture stays even when it alone is over the limit: it is the
// one being answered.
void ImageCache::dropBeyondLimitLocked() {
    while (bytes_ > limitBytes_ && entries_.size() > 1) {
        const Entry& oldest = entries_.back();
        bytes_ -= oldest.picture->size();
        // The key lives in the list node, so the index entry must go before pop_back destroys it.
        index_.erase(oldest.key);
        entries_.pop_back();
    }
}

std::size_t ImageCache::hits() const {
    std::scoped_lock lock(mutex_);
    return hits_;
}

std::size_t ImageCache::misses() const {
    std::scoped_lock lock(mutex_);
    return misses_;
}

std::size_t ImageCache::entryCount() const {
    std::scoped_lock lock(mutex_);
    return entries_.size();
}

} // namespace standin
