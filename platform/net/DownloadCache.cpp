/*
 * Stores HTTP replies in memory or on disk and finds them again by a key derived from their URL.
 * The public methods that take a URL turn it into that key with CacheKey::forUrl and hold mutex_
 * while they touch the maps or the files. The private helpers for permanent entries take no lock
 * and expect the finished key, so mutex_ must already be held. Lookups try session_, then
 * permanentMirror_, then the file, and storing in one storage removes the key from the other.
 */
#include "platform/net/DownloadCache.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/net/CacheKey.h"

namespace net {

namespace {

// Fields of a 304 that describe the stored body anew; the body's own fields
// (Content-Type, Content-Length, Content-Encoding) stay those of the stored reply.
constexpr const char* kRevalidatedFields[] = {"ETag", "Last-Modified", "Cache-Control", "Expires", "Date"};

void updateRevalidatedFields(HttpHeaders& stored, const HttpHeaders& notModified) {
    for (const char* name : kRevalidatedFields) {
        if (auto value = notModified.get(name)) {
            stored.set(name, std::move(*value));
        }
    }
}

// Collects the whole listing before returning it, so a caller can delete entries without
// disturbing a running iterator. A missing folder or an empty path gives an empty list rather than
// an exception.
std::vector<std::filesystem::directory_entry> entriesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        entries.push_back(*it);
    }
    return entries;
}

// Matches the names entryPath() makes, an MD5 digest as 32 lowercase hex digits; a digest with a
// suffix is too long and does not count.
bool isEntryFileName(const std::string& name) {
    return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

DownloadCache::DownloadCache(std::filesystem::path storageFolder) : folder_(std::move(storageFolder)) {}

std::shared_ptr<DownloadCache> DownloadCache::make(std::filesystem::path storageFolder) {
    return std::make_shared<DownloadCache>(std::move(storageFolder));
}

std::shared_ptr<DownloadCache> DownloadCache::inCachesFolder(const std::string& name) {
    return make(fnd::AppDirectories::cachesFolder(name).value_or(std::filesystem::path()));
}

// Every request asks for the shared cache, so the folder is only looked up
// again when the data home has moved.
std::shared_ptr<DownloadCache> DownloadCache::sharedCache() {
    static std::mutex mutex;
    static std::shared_ptr<DownloadCache> shared;
    static std::uint64_t sharedHomeGeneration = 0;
    std::scoped_lock lock(mutex);
    // Read under the lock, so that the instance and the generation it was made for change
    // together. Callers still holding the old instance keep it alive through their own pointer.
    const std::uint64_t generation = fnd::AppDirectories::homeGeneration();
    if (!shared || sharedHomeGeneration != generation) {
        shared = inCachesFolder("HTTPCache");
        sharedHomeGeneration = generation;
    }
    return shared;
}

std::filesystem::path DownloadCache::entryPath(const std::string& url) const {
    return folder_ / fnd::Md5::hexDigest(url);
}

// Expects a key and a held mutex_. A mirror hit skips the disk; otherwise the file is decoded and
// put into the mirror for the next call.
std::optional<CachedResponse> DownloadCache::readPermanent(const std::string& url) const {
    if (auto mirrored = permanentMirror_.find(url); mirrored != permanentMirror_.end()) {
        return mirrored->second;
    }
    if (folder_.empty()) {
        return std::nullopt;
    }
    const auto path = entryPath(url);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    const auto bytes = fnd::AtomicFile::readPrivate(path);
    auto response = bytes ? CachedResponse::decode(*bytes) : std::nullopt;
    // A failed read and a failed decode end alike: the file goes, so later lookups miss at once
    // instead of failing on it again.
    if (!response) {
        fnd::Log::warning("download cache: dropping unreadable entry " + path.string());
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    // Two URLs with one digest would share a file; the stored URL tells them apart.
    if (response->url != url) {
        return std::nullopt;
    }
    mirror(*response);
    return response;
}

void DownloadCache::mirror(const CachedResponse& response) const {
    // Makes room only for a new key, since replacing one does not grow the map. The victim is
    // whichever entry the map lists first, not the oldest; its file stays, so a later lookup loads
    // it again.
    if (permanentMirror_.size() >= kMirrorEntryLimit && !permanentMirror_.contains(response.url)) {
        permanentMirror_.erase(permanentMirror_.begin());
    }
    permanentMirror_.insert_or_assign(response.url, response);
}

void DownloadCache::writePermanent(const CachedResponse& response) const {
    // Dropped before the write, so that after a failed one the mirror does not answer with a reply
    // the disk may not hold.
    permanentMirror_.erase(response.url);
    if (fnd::AtomicFile::write(entryPath(response.url), response.encode())) {
        mirror(response);
    } else {
        fnd::Log::warning("download cache: cannot store " + fnd::Log::redact(response.url) + " in " +
                          folder_.string());
    }
}

void DownloadCache::removePermanent(const std::string& url) const {
    permanentMirror_.erase(url);
    // With an empty folder, entryPath() would be a bare file name relative to the working
    // directory.
    if (folder_.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove(entryPath(url), error);
}

std::optional<CachedResponse> DownloadCache::cachedResponse(const std::string& url) const {
    const std::string key = CacheKey::forUrl(url);
    std::scoped_lock lock(mutex_);
    if (auto found = session_.find(key); found != session_.end()) {
        return found->second;
    }
    return readPermanent(key);
}

std::optional<std::string> DownloadCache::cachedResponseData(const std::string& url) const {
    auto response = cachedResponse(url);
    if (!response) {
        return std::nullopt;
    }
    return std::move(response->body);
}

bool DownloadCache::hasFreshResponse(const std::string& url) const {
    const auto response = cachedResponse(url);
    return response && response->isFresh(fnd::Clock::now());
}

void DownloadCache::storeResponse(CachedResponse response, CacheStoragePolicy storage) {
    response.url = CacheKey::forUrl(response.url);
    std::scoped_lock lock(mutex_);
    if (response.body.size() > kMaximumEntryBytes) {
        // An older, smaller reply must not answer in its place either.
        session_.erase(response.url);
        removePermanent(response.url);
        return;
    }
    if (storage == CacheStoragePolicy::Permanent && !folder_.empty()) {
        // Lookups try session_ first, so an older reply left there would hide the new one.
        session_.erase(response.url);
        writePermanent(response);
    } else {
        removePermanent(response.url);
        // The key is a copy because the reply is moved into the map and must keep its own url.
        auto url = response.url;
        session_.insert_or_assign(std::move(url), std::move(response));
    }
}

bool DownloadCache::refreshResponse(const std::string& requestUrl, double lifetimeSeconds,
                                    const HttpHeaders& notModifiedHeaders) {
    const std::string url = CacheKey::forUrl(requestUrl);
    std::scoped_lock lock(mutex_);
    const double now = fnd::Clock::now();
    if (auto found = session_.find(url); found != session_.end()) {
        found->second.storedAt = now;
        found->second.lifetimeSeconds = lifetimeSeconds;
        updateRevalidatedFields(found->second.headers, notModifiedHeaders);
        return true;
    }
    // Unlike the session entry, which is changed in place above, this is a copy and must be
    // written back. The lock spans both steps, so a reply stored meanwhile by another thread
    // cannot be overwritten with this older one.
    auto response = readPermanent(url);
    if (!response) {
        return false;
    }
    response->storedAt = now;
    response->lifetimeSeconds = lifetimeSeconds;
    updateRevalidatedFields(response->headers, notModifiedHeaders);
    writePermanent(*response);
    return true;
}

void DownloadCache::removeCachedResponse(const std::string& url) {
    const std::string key = CacheKey::forUrl(url);
    std::scoped_lock lock(mutex_);
    session_.erase(key);
    removePermanent(key);
}

void DownloadCache::clearCachedResponses(CacheStoragePolicy storage) {
    std::scoped_lock lock(mutex_);
    if (storage == CacheStoragePolicy::Session) {
        session_.clear();
        return;
    }
    // Without this the mirror would go on answering for files deleted below.
    permanentMirror_.clear();
    if (folder_.empty()) {
        return;
    }
    // The folder belongs to this cache alone, so leftovers of interrupted
    // writes go as well.
    for (const auto& entry : entriesIn(folder_)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

std::size_t DownloadCache::entryCount(CacheStoragePolicy storage) const {
    std::scoped_lock lock(mutex_);
    if (storage == CacheStoragePolicy::Session) {
        return session_.size();
    }
    std::size_t count = 0;
    // Counts files rather than mirror entries, as the mirror holds at most kMirrorEntryLimit of
    // them.
    for (const auto& entry : entriesIn(folder_)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && isEntryFileName(entry.path().filename().string())) {
            ++count;
        }
    }
    return count;
}

} // namespace net
