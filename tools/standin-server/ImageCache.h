#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace standin {

struct Request;

// Pictures the stand-in has drawn, kept in memory by the address that asked
// for them, so that loading the same graph or tile again costs a lookup.
// The least recently used pictures go once the cache holds more than its
// limit. Thread-safe.
class ImageCache {
public:
    static constexpr std::size_t kDefaultLimitBytes = 64 * 1024 * 1024;

    explicit ImageCache(std::size_t limitBytes = kDefaultLimitBytes);

    // The address as a cache key: the path and the query in a fixed order,
    // without the keys that never change a picture ("cache_buster", which
    // makes every address unique, and the keys that only identify the
    // device and the application), followed by `period`: pictures drawn from
    // the weather carry the report period they show, so that they go stale
    // with the readings.
    static std::string keyFor(const Request& request, std::string_view period = {});

    // The cached picture, or the one `draw` makes (kept unless it is empty).
    std::shared_ptr<const std::string> findOrDraw(const std::string& key,
                                                  const std::function<std::string()>& draw);

    // Lowers or raises the limit, dropping the least recently used pictures
    // at once when the cache now holds more. A long run in the application's
    // process keeps its pictures small this way: a picture drawn from the
    // weather is drawn anew for each report period, so a run that walks
    // through hours of the clock keeps adding pictures up to the limit.
    void setLimitBytes(std::size_t limitBytes);

    std::size_t hits() const;
    std::size_t misses() const;
    std::size_t entryCount() const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const std::string> picture;
    };

    std::shared_ptr<const std::string> find(const std::string& key);
    void store(const std::string& key, std::shared_ptr<const std::string> picture);
    void dropBeyondLimitLocked();

    std::size_t limitBytes_;
    mutable std::mutex mutex_;
    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
    std::size_t hits_ = 0;
    std::size_t misses_ = 0;
};

} // namespace standin
