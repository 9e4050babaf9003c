#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/net/CachePolicy.h"
#include "platform/net/CachedResponse.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/ReplyLimits.h"

namespace net {

// Replies of HttpRequest, keyed by their URL without credentials (CacheKey),
// in two storages: one in memory for the running process, one on disk under
// the cache's folder (one file per key, named by the key's MD5) that survives
// a restart. A key lives in one storage at a time; a stored reply's url is
// its key. Bodies above kMaximumEntryBytes are not kept. Without a folder
// (an empty path: the one in the caches was refused) nothing is kept on
// disk, and permanent entries stay in memory for the run. Thread-safe.
class DownloadCache {
public:
    explicit DownloadCache(std::filesystem::path storageFolder);

    static std::shared_ptr<DownloadCache> make(std::filesystem::path storageFolder);
    // A cache in the folder `name` inside fnd::AppDirectories::caches(), made
    // and checked there as the home's own folders are.
    static std::shared_ptr<DownloadCache> inCachesFolder(const std::string& name);
    // The process-wide cache in Caches/HTTPCache. A new instance comes when the
    // data home has changed since the last call, so that each test home gets
    // its own.
    static std::shared_ptr<DownloadCache> sharedCache();

    const std::filesystem::path& storagePath() const { return folder_; }

    // The stored reply for `url`, whatever its age; session storage first.
    std::optional<CachedResponse> cachedResponse(const std::string& url) const;
    std::optional<std::string> cachedResponseData(const std::string& url) const;
    // A stored reply whose lifetime has not run out.
    bool hasFreshResponse(const std::string& url) const;

    void storeResponse(CachedResponse response, CacheStoragePolicy storage);
    // After a 304: the stored reply counts as new for another `lifetimeSeconds`,
    // and takes over the validators and freshness fields the 304 carried.
    // Returns false when nothing is stored for `url`.
    bool refreshResponse(const std::string& url, double lifetimeSeconds,
                         const HttpHeaders& notModifiedHeaders);
    void removeCachedResponse(const std::string& url);

    void clearCachedResponses(CacheStoragePolicy storage);
    std::size_t entryCount(CacheStoragePolicy storage) const;

    static constexpr std::size_t kMaximumEntryBytes = ReplyLimits::kData;

private:
    std::filesystem::path entryPath(const std::string& url) const;
    std::optional<CachedResponse> readPermanent(const std::string& url) const;
    void writePermanent(const CachedResponse& response) const;
    void removePermanent(const std::string& url) const;
    void mirror(const CachedResponse& response) const;

    const std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, CachedResponse> session_;
    // Decoded copies of recently used permanent entries, so that a cache hit
    // reads no file. The folder is this instance's alone, so they stay true.
    static constexpr std::size_t kMirrorEntryLimit = 128;
    mutable std::unordered_map<std::string, CachedResponse> permanentMirror_;
};

} // namespace net
