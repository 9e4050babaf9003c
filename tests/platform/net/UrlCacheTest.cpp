/*
 * Checks how net::UrlCache keeps responses in memory and on disk under two separate byte
 * capacities. Except for the test of the shared cache, which uses the default folder, the tests
 * open a cache on a subfolder of a temporary home, store responses with bodies of a chosen size,
 * and compare lookups with the usage counters. A lookup succeeds when either storage has the
 * entry, so the eviction test gives one storage no room while it looks at the other.
 */
#include "platform/net/UrlCache.h"
#include "platform/foundation/ScopeGuard.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "support/TempHome.h"

namespace velmora::test {
namespace {

using net::CachedResponse;
using net::UrlCache;

CachedResponse responseFor(const std::string& url, std::size_t bodySize) {
    CachedResponse response;
    response.url = url;
    response.body = std::string(bodySize, 'x');
    response.storedAt = fnd::Clock::now();
    return response;
}

// Counts regular files and skips subfolders. The folder has to exist, because directory_iterator
// throws on a missing path.
std::size_t filesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

class UrlCacheTest : public testing::Test {
protected:
    TempHome home_;
    // Addresses of equal length, so that responses with equal bodies differ in content but not in
    // the length of their parts.
    const std::string a_ = "http://h/a", b_ = "http://h/b", c_ = "http://h/c";
};

TEST_F(UrlCacheTest, EachStorageDropsItsOldestEntriesOverCapacity) {
    // Measured, not assumed to be 1000, so the capacities follow whatever the response counts
    // besides its body. The slack of 10 or 200 bytes is far less than a third entry, so storing c
    // has to push out a.
    const std::size_t entry = responseFor(a_, 1000).byteSize();
    struct Case {
        const char* name;
        std::size_t memoryCapacity;
        std::size_t diskCapacity;
    };
    // Room for two entries in one storage and none in the other, so each
    // storage is seen on its own.
    const Case cases[] = {{"memory", 2 * entry + 10, 0}, {"disk", 0, 2 * entry + 200}};
    for (const auto& storage : cases) {
        SCOPED_TRACE(storage.name);
        UrlCache cache(storage.memoryCapacity, storage.diskCapacity, home_.path() / storage.name);

        cache.storeCachedResponse(responseFor(a_, 1000));
        cache.storeCachedResponse(responseFor(b_, 1000));
        cache.storeCachedResponse(responseFor(c_, 1000));

        EXPECT_FALSE(cache.cachedResponse(a_).has_value());
        EXPECT_TRUE(cache.cachedResponse(b_).has_value());
        EXPECT_TRUE(cache.cachedResponse(c_).has_value());
        EXPECT_LE(cache.currentMemoryUsage(), storage.memoryCapacity);
        EXPECT_LE(cache.currentDiskUsage(), storage.diskCapacity);
        // One of the two usages is 0 by its capacity, so a positive sum shows that the storage
        // under test really holds the entries.
        EXPECT_GT(cache.currentMemoryUsage() + cache.currentDiskUsage(), 0u);
    }
}

TEST_F(UrlCacheTest, EntryLargerThanTheCapacityIsNotKept) {
    UrlCache cache(100, 100, home_.path() / "small");

    cache.storeCachedResponse(responseFor(a_, 5000));

    EXPECT_FALSE(cache.cachedResponse(a_).has_value());
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
}

TEST_F(UrlCacheTest, DiskEntriesOfAnEarlierRunCountAndAnswer) {
    const auto folder = home_.path() / "urls";
    std::size_t diskUsage = 0;
    {
        // The inner scope destroys this cache before the next one opens, as the end of a process
        // would, so the later answers have to come from the files.
        UrlCache earlier(1 << 20, 1 << 20, folder);
        earlier.storeCachedResponse(responseFor(a_, 300));
        earlier.storeCachedResponse(responseFor(b_, 300));
        diskUsage = earlier.currentDiskUsage();
    }

    UrlCache later(1 << 20, 1 << 20, folder);

    EXPECT_EQ(later.currentDiskUsage(), diskUsage);
    // Read before the first lookup: opening a folder counts its files towards disk usage without
    // bringing their entries into memory.
    EXPECT_EQ(later.currentMemoryUsage(), 0u);
    ASSERT_TRUE(later.cachedResponse(a_).has_value());
    EXPECT_EQ(later.cachedResponse(a_)->body.size(), 300u);
}

TEST_F(UrlCacheTest, RemoveAllEmptiesMemoryAndDisk) {
    UrlCache cache(1 << 20, 8 << 20, home_.path() / "urls");
    cache.storeCachedResponse(responseFor(a_, 300));
    cache.storeCachedResponse(responseFor(b_, 300));

    cache.removeAllCachedResponses();

    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_FALSE(cache.cachedResponse(a_).has_value());
    EXPECT_EQ(filesIn(cache.diskPath()), 0u);
}

TEST_F(UrlCacheTest, SetSharedInstallsACacheInTheDefaultFolder) {
    const auto previous = UrlCache::shared();
    // The shared cache belongs to the whole process, so the guard puts the former one back however
    // this test ends.
    fnd::ScopeGuard restore([previous] { UrlCache::setShared(previous); });
    const auto installed = UrlCache::setShared(1048576, 8388608);

    EXPECT_EQ(UrlCache::shared(), installed);
    EXPECT_EQ(installed->memoryCapacity(), 1048576u);
    EXPECT_EQ(installed->diskCapacity(), 8388608u);
    // The default folder lies under the temporary home, so a TempHome has to be alive whenever a
    // test installs a shared cache this way.
    EXPECT_EQ(installed->diskPath(), home_.path() / "Library" / "Caches" / "URLCache");
}

} // namespace
} // namespace velmora::test
