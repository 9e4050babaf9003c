#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/net/CachedResponse.h"

namespace net {

// How a synchronous HttpClient::get uses the shared UrlCache.
enum class UrlCachePolicy {
    // Stores successful replies and answers from the cache while the reply's
    // own Cache-Control max-age or Expires says it is fresh.
    UseProtocolCachePolicy,
    // Any stored reply answers; otherwise the reply is loaded and stored.
    ReturnCacheDataElseLoad,
    ReloadIgnoringCacheData,
};

// A reply cache keyed by URL without credentials (CacheKey), with a memory
// and a disk capacity. Over capacity the oldest entries go first; an entry
// bigger than a storage's capacity is not kept there. Without a disk path
// (an empty one: the folder in the caches was refused) nothing is kept on
// disk. Thread-safe.
class UrlCache {
public:
    UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path diskPath);

    // The process-wide cache; until setShared() a small default one in
    // defaultDiskPath().
    static std::shared_ptr<UrlCache> shared();
    static void setShared(std::shared_ptr<UrlCache> cache);
    // Installs and returns a new shared cache in defaultDiskPath().
    static std::shared_ptr<UrlCache> setShared(std::size_t memoryCapacity, std::size_t diskCapacity);
    // Caches/URLCache of the current data home; empty when it is refused.
    static std::filesystem::path defaultDiskPath();

    std::size_t memoryCapacity() const { return memoryCapacity_; }
    std::size_t diskCapacity() const { return diskCapacity_; }
    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    const std::filesystem::path& diskPath() const { return diskPath_; }

    std::optional<CachedResponse> cachedResponse(const std::string& url);
    void storeCachedResponse(const CachedResponse& response);
    void removeCachedResponse(const std::string& url);
    void removeAllCachedResponses();

private:
    struct DiskEntry {
        std::size_t size = 0;
        std::uint64_t age = 0;
    };

    void loadDiskIndex();
    void putInMemory(const CachedResponse& response);
    void putOnDisk(const CachedResponse& response);
    void forgetInMemory(const std::string& url);
    void forgetOnDisk(const std::string& fileName);
    void evictMemoryOver(std::size_t capacity);
    void evictDiskOver(std::size_t capacity);
    std::optional<CachedResponse> readFromDisk(const std::string& url);

    const std::size_t memoryCapacity_;
    const std::size_t diskCapacity_;
    const std::filesystem::path diskPath_;

    mutable std::mutex mutex_;
    // Most recently stored or read first.
    std::list<CachedResponse> memoryEntries_;
    std::unordered_map<std::string, std::list<CachedResponse>::iterator> memoryIndex_;
    std::size_t memoryUsage_ = 0;
    // Keyed by file name (the URL's MD5).
    std::unordered_map<std::string, DiskEntry> diskIndex_;
    std::size_t diskUsage_ = 0;
    // Grows with every disk write; the smallest is the oldest entry.
    std::uint64_t nextDiskAge_ = 0;
};

} // namespace net
