/*
 * Keeps replies in a memory list and in one file per address, both reached through the normalised
 * URL that CacheKey gives. A lookup tries memory, then the disk, and copies a disk hit back into
 * memory; a store writes to both. Memory drops the least recently used entry, while the disk goes
 * by order of writing and reads do not renew an entry. One mutex guards both indexes and usage
 * counts, so the private helpers expect it to be held, except in the constructor.
 */
#include "platform/net/UrlCache.h"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/net/CacheKey.h"

namespace net {

namespace {

// Enough for a few small replies until the application installs its own.
constexpr std::size_t kDefaultMemoryCapacity = 512 * 1024;
constexpr std::size_t kDefaultDiskCapacity = 10 * 1024 * 1024;

// Guards the shared slot only, not the cache in it, which has a mutex of its own. Being local to a
// function, it is ready even for a call made during static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UrlCache>& sharedSlot() {
    static std::shared_ptr<UrlCache> cache;
    return cache;
}

// A folder that cannot be opened gives an empty list, and an error on the way ends the scan with
// the files found so far.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored)) {
            files.push_back(it->path());
        }
    }
    return files;
}

} // namespace

// diskPath is tested before it is moved from, which relies on diskCapacity_ being declared ahead
// of diskPath_.
UrlCache::UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskPath.empty() ? 0 : diskCapacity),
      diskPath_(std::move(diskPath)) {
    loadDiskIndex();
}

std::shared_ptr<UrlCache> UrlCache::shared() {
    std::scoped_lock lock(sharedMutex());
    auto& cache = sharedSlot();
    // Created under the lock, so two first callers cannot each build one. After setShared() with a
    // null pointer, the next call builds the default again.
    if (!cache) {
        cache = std::make_shared<UrlCache>(kDefaultMemoryCapacity, kDefaultDiskCapacity, defaultDiskPath());
    }
    return cache;
}

void UrlCache::setShared(std::shared_ptr<UrlCache> cache) {
    std::scoped_lock lock(sharedMutex());
    sharedSlot() = std::move(cache);
}

std::shared_ptr<UrlCache> UrlCache::setShared(std::size_t memoryCapacity, std::size_t diskCapacity) {
    // Built before the slot's lock is taken: reading the folder does not hold up shared(), and
    // setShared() below locks that mutex itself.
    auto cache = std::make_shared<UrlCache>(memoryCapacity, diskCapacity, defaultDiskPath());
    setShared(cache);
    return cache;
}

std::filesystem::path UrlCache::defaultDiskPath() {
    return fnd::AppDirectories::cachesFolder("URLCache").value_or(std::filesystem::path());
}

std::size_t UrlCache::currentMemoryUsage() const {
    std::scoped_lock lock(mutex_);
    return memoryUsage_;
}

std::size_t UrlCache::currentDiskUsage() const {
    std::scoped_lock lock(mutex_);
    return diskUsage_;
}

// Files from an earlier run count against the capacity, oldest first, so
// that a restart does not let the folder grow past it.
void UrlCache::loadDiskIndex() {
    std::vector<std::tuple<double, std::string, std::size_t>> found;
    for (const auto& path : filesIn(diskPath_)) {
        const auto bytes = fnd::AtomicFile::readPrivate(path);
        const auto response = bytes ? CachedResponse::decode(*bytes) : std::nullopt;
        std::error_code error;
        // The name must be the digest of the URL inside, since readFromDisk finds files by that
        // digest alone.
        if (!response || path.filename() != fnd::Md5::hexDigest(response->url)) {
            fnd::Log::warning("URL cache: dropping unreadable entry " + path.string());
            std::filesystem::remove(path, error);
            continue;
        }
        found.emplace_back(response->storedAt, path.filename().string(), bytes->size());
    }
    // Sorts by storing time, then by name for equal times. Files stored at 300, 100 and 200 get
    // ages 2, 0 and 1, so the one from 100 is evicted first.
    std::sort(found.begin(), found.end());
    for (const auto& [storedAt, fileName, size] : found) {
        diskIndex_[fileName] = DiskEntry{size, nextDiskAge_++};
        diskUsage_ += size;
    }
    evictDiskOver(diskCapacity_);
}

std::optional<CachedResponse> UrlCache::cachedResponse(const std::string& requestUrl) {
    const std::string url = CacheKey::forUrl(requestUrl);
    std::scoped_lock lock(mutex_);
    if (auto found = memoryIndex_.find(url); found != memoryIndex_.end()) {
        memoryEntries_.splice(memoryEntries_.begin(), memoryEntries_, found->second);
        return *found->second;
    }
    auto response = readFromDisk(url);
    if (response) {
        putInMemory(*response);
    }
    return response;
}

std::optional<CachedResponse> UrlCache::readFromDisk(const std::string& url) {
    const std::string fileName = fnd::Md5::hexDigest(url);
    if (!diskIndex_.contains(fileName)) {
        return std::nullopt;
    }
    const auto bytes = fnd::AtomicFile::readPrivate(diskPath_ / fileName);
    auto response = bytes ? CachedResponse::decode(*bytes) : std::nullopt;
    // A file that decodes but holds another URL is dropped as well, so a clash of digests counts
    // as a miss and not as the wrong reply.
    if (!response || response->url != url) {
        if (!response) {
            fnd::Log::warning("URL cache: dropping unreadable entry " + (diskPath_ / fileName).string());
        }
        forgetOnDisk(fileName);
        return std::nullopt;
    }
    return response;
}

void UrlCache::storeCachedResponse(const CachedResponse& response) {
    CachedResponse keyed = response;
    keyed.url = CacheKey::forUrl(response.url);
    std::scoped_lock lock(mutex_);
    putInMemory(keyed);
    putOnDisk(keyed);
}

void UrlCache::putInMemory(const CachedResponse& response) {
    // The response must not be a reference into memoryEntries_, as this could destroy it before it
    // is copied below.
    forgetInMemory(response.url);
    const std::size_t size = response.byteSize();
    if (size > memoryCapacity_) {
        return;
    }
    // Makes room before adding; the size check above keeps the subtraction from wrapping. With a
    // capacity of 100 and a reply of 30, old entries go until at most 70 is in use.
    evictMemoryOver(memoryCapacity_ - size);
    memoryEntries_.push_front(response);
    memoryIndex_[response.url] = memoryEntries_.begin();
    memoryUsage_ += size;
}

void UrlCache::putOnDisk(const CachedResponse& response) {
    const std::string fileName = fnd::Md5::hexDigest(response.url);
    // The older reply goes first, so neither an oversized encoding nor a failed write leaves it to
    // answer for this URL.
    forgetOnDisk(fileName);
    const std::string bytes = response.encode();
    if (bytes.size() > diskCapacity_) {
        return;
    }
    evictDiskOver(diskCapacity_ - bytes.size());
    if (!fnd::AtomicFile::write(diskPath_ / fileName, bytes)) {
        fnd::Log::warning("URL cache: cannot write an entry in " + diskPath_.string());
        return;
    }
    diskIndex_[fileName] = DiskEntry{bytes.size(), nextDiskAge_++};
    diskUsage_ += bytes.size();
}

void UrlCache::forgetInMemory(const std::string& url) {
    auto found = memoryIndex_.find(url);
    if (found == memoryIndex_.end()) {
        return;
    }
    // Must give the same figure as when the entry was added, so entries may not be altered while
    // they are listed.
    memoryUsage_ -= found->second->byteSize();
    memoryEntries_.erase(found->second);
    memoryIndex_.erase(found);
}

void UrlCache::forgetOnDisk(const std::string& fileName) {
    std::error_code error;
    if (!diskPath_.empty()) {
        std::filesystem::remove(diskPath_ / fileName, error);
    }
    // Usage falls only for an indexed file, so forgetting a name twice does not subtract twice.
    if (auto found = diskIndex_.find(fileName); found != diskIndex_.end()) {
        diskUsage_ -= found->second.size;
        diskIndex_.erase(found);
    }
}

void UrlCache::evictMemoryOver(std::size_t capacity) {
    while (memoryUsage_ > capacity && !memoryEntries_.empty()) {
        const std::string url = memoryEntries_.back().url;
        forgetInMemory(url);
    }
}

void UrlCache::evictDiskOver(std::size_t capacity) {
    while (diskUsage_ > capacity && !diskIndex_.empty()) {
        const auto oldest =
            std::min_element(diskIndex_.begin(), diskIndex_.end(),
                             [](const auto& a, const auto& b) { return a.second.age < b.second.age; });
        // Copied because forgetOnDisk erases the map entry that holds the key.
        const std::string fileName = oldest->first;
        forgetOnDisk(fileName);
    }
}

void UrlCache::removeCachedResponse(const std::string& requestUrl) {
    const std::string url = CacheKey::forUrl(requestUrl);
    std::scoped_lock lock(mutex_);
    forgetInMemory(url);
    forgetOnDisk(fnd::Md5::hexDigest(url));
}

void UrlCache::removeAllCachedResponses() {
    std::scoped_lock lock(mutex_);
    memoryEntries_.clear();
    memoryIndex_.clear();
    memoryUsage_ = 0;
    // Goes by the folder and not the index, so regular files the index does not know are removed
    // too.
    for (const auto& path : filesIn(diskPath_)) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    diskIndex_.clear();
    diskUsage_ = 0;
}

} // namespace net
