#pragma once

namespace net {

// How a request uses its download cache. Only GET requests read or write it.
enum class CachePolicy {
    // A stored reply still within its lifetime answers without a transfer; a
    // stale one is revalidated with its validators and reused on 304.
    UseCacheIfFreshElseRevalidate,
    DoNotReadFromNorWriteToCache,
    // Any stored reply answers, however old; otherwise the reply is loaded and stored.
    UseCacheAnyAgeElseLoad,
    // No stored reply answers, however fresh: the reply is loaded and stored
    // in place of the one before, for the uses after it.
    ReloadIgnoringCacheData,
};

// Where a download cache keeps a reply: for the running process only, or on
// disk so that it survives a restart.
enum class CacheStoragePolicy {
    Session,
    Permanent,
};

} // namespace net
