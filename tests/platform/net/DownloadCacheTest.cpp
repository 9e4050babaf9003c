/*
 * Tests the download cache: how an entry is encoded, which of the two storages holds it, when it
 * is fresh, and what is refused or thrown away. Entries are built by one helper, stored in a cache
 * under a temporary home, and read back through the cache or straight from its folder. Permanent
 * entries are files named by an MD5 digest, while session entries are gone with the cache
 * instance. Time is virtual, so entries age by advancing the clock and not by waiting.
 */
#include "platform/net/DownloadCache.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"
#include "support/TempHome.h"

namespace velmora::test {
namespace {

using net::CachedResponse;
using net::CacheStoragePolicy;
using net::DownloadCache;

// The entry is stamped with the virtual clock, so it is fresh for `lifetime` seconds from this
// call and goes stale when a test advances the time past that. The quotes inside the ETag are part
// of its value.
CachedResponse responseFor(const std::string& url, std::string body, double lifetime = 60) {
    CachedResponse response;
    response.url = url;
    response.statusCode = 200;
    response.headers.add("Content-Type", "application/octet-stream");
    response.headers.add("ETag", "\"v1\"");
    response.body = std::move(body);
    response.storedAt = fnd::Clock::now();
    response.lifetimeSeconds = lifetime;
    return response;
}

// home_ must stay declared before cache_. Members are built in order, so the temporary home is in
// place when the cache looks up its folder, and it is removed only after the fixture has let go of
// the cache.
class DownloadCacheTest : public testing::Test {
protected:
    TempHome home_;
    std::shared_ptr<DownloadCache> cache_ = DownloadCache::inCachesFolder("MapTileStore");
};

TEST_F(DownloadCacheTest, EntryRoundTripsBinaryBodiesAndHeaders) {
    // Tiles are PNG bytes: line breaks and NULs in the body must survive.
    std::string body("\x89PNG\r\n\x1a\n", 8);
    // The lengths 8 and 13 are given because a string built from a plain literal would end at the
    // first NUL. The line in braces looks like JSON metadata, and decode must still take it as
    // part of the body.
    body += std::string("\0\xff\n{\"url\":1}\n", 13);
    auto original = responseFor("http://tiles.example/t?x=1&y=2", body);
    // Two fields of the same name must come back as two fields, in order. A map by name would lose
    // one of them.
    original.headers.add("Set-Cookie", "a=1");
    original.headers.add("Set-Cookie", "b=2");

    const auto decoded = CachedResponse::decode(original.encode());

    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->url, original.url);
    EXPECT_EQ(decoded->body, body);
    EXPECT_EQ(decoded->headers.fields(), original.headers.fields());
    EXPECT_DOUBLE_EQ(decoded->expiresAt(), original.expiresAt());
}

TEST_F(DownloadCacheTest, PermanentEntriesSurviveANewInstanceSessionEntriesDoNot) {
    cache_->storeResponse(responseFor("http://h/permanent", "disk"), CacheStoragePolicy::Permanent);
    cache_->storeResponse(responseFor("http://h/session", "memory"), CacheStoragePolicy::Session);

    // A second instance on the same folder stands for a restart of the program: it can know only
    // what is on disk.
    const auto restarted = DownloadCache::make(cache_->storagePath());

    EXPECT_EQ(restarted->cachedResponseData("http://h/permanent"), "disk");
    EXPECT_FALSE(restarted->cachedResponse("http://h/session").has_value());
    EXPECT_TRUE(std::filesystem::exists(cache_->storagePath() / fnd::Md5::hexDigest("http://h/permanent")));
}

TEST_F(DownloadCacheTest, StoringInOneStorageTakesTheUrlOutOfTheOther) {
    const std::string url = "http://h/moving";
    // The second store has to delete the file of the first. After the session storage is cleared
    // neither storage knows the URL, where a file left behind would bring "old" back.
    cache_->storeResponse(responseFor(url, "old"), CacheStoragePolicy::Permanent);
    cache_->storeResponse(responseFor(url, "new"), CacheStoragePolicy::Session);
    cache_->clearCachedResponses(CacheStoragePolicy::Session);

    // A stale disk copy must not come back once the newer session copy is gone.
    EXPECT_FALSE(cache_->cachedResponse(url).has_value());
    EXPECT_EQ(cache_->entryCount(CacheStoragePolicy::Permanent), 0u);
}

TEST_F(DownloadCacheTest, EntriesAreKeptWithoutTheTokenAndTheApiKey) {
    const std::string secretToken = "5ec4e7-70ken";
    const std::string secretKey = "5ec4e7-ap1key";
    const std::string url =
        "http://h/spot/getSpots?tl_apikey=" + secretKey + "&lat=1&tl_token=" + secretToken;
    cache_->storeResponse(responseFor(url, "spots"), CacheStoragePolicy::Permanent);

    // A new session's token finds the same entry, and no file holds a secret.
    EXPECT_EQ(cache_->cachedResponseData("http://h/spot/getSpots?tl_apikey=" + secretKey +
                                         "&lat=1&tl_token=another"),
              "spots");
    // Only the credentials are left out of the key. The same token with lat=2 is another entry, so
    // it is not found.
    EXPECT_FALSE(cache_->cachedResponse("http://h/spot/getSpots?lat=2&tl_token=" + secretToken));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache_->storagePath())) {
        ++files;
        // The whole file is searched, metadata included, since a URL or header written there could
        // carry a secret as easily as the file name.
        const auto bytes = fnd::AtomicFile::read(entry.path()).value_or("");
        EXPECT_EQ(bytes.find(secretToken), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(secretKey), std::string::npos) << entry.path();
    }
    // Without this count the loop above would pass on an empty folder and prove nothing.
    EXPECT_EQ(files, 1u);

    // Removal gets the full URL with both secrets and must reduce it to the same key as storing
    // did, or the entry would stay.
    cache_->removeCachedResponse(url);
    EXPECT_EQ(cache_->entryCount(CacheStoragePolicy::Permanent), 0u);
}

TEST_F(DownloadCacheTest, ABodyAboveTheEntryLimitIsNotKeptNorIsAnOlderOne) {
    const std::string url = "http://h/huge";
    // The limit is inclusive: a body of kMaximumEntryBytes is kept, as the last step shows, and
    // one byte more is refused.
    const std::string tooLarge(DownloadCache::kMaximumEntryBytes + 1, 'x');
    for (auto storage : {CacheStoragePolicy::Session, CacheStoragePolicy::Permanent}) {
        SCOPED_TRACE(storage == CacheStoragePolicy::Session ? "session" : "permanent");
        // A small body goes in first, so that the refused one has something to replace. The older
        // entry must go as well, as it no longer matches what the server last sent.
        cache_->storeResponse(responseFor(url, "small"), storage);
        cache_->storeResponse(responseFor(url, tooLarge), storage);

        EXPECT_FALSE(cache_->cachedResponse(url).has_value());
        EXPECT_EQ(cache_->entryCount(storage), 0u);
    }
    cache_->storeResponse(responseFor(url, std::string(DownloadCache::kMaximumEntryBytes, 'x')),
                          CacheStoragePolicy::Permanent);
    EXPECT_TRUE(cache_->cachedResponse(url).has_value()) << "up to the limit itself";
}

TEST_F(DownloadCacheTest, UnreadableEntryFilesAreIgnoredAndRemoved) {
    const std::string url = "http://h/corrupt";
    // The body has 10 bytes. Cutting 3 off the end leaves 7 and adding "extra" makes 15, so both
    // files disagree with the length recorded when the entry was encoded, though their metadata
    // still parses.
    const std::string whole = responseFor(url, "0123456789").encode();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not an entry", "garbage without a metadata line"},
        {"metadata that is not JSON", "{not json\nbody"},
        {"truncated body", whole.substr(0, whole.size() - 3)},
        {"longer body than recorded", whole + "extra"},
    };
    // The damaged bytes are written under the name the cache itself would use, so the lookup by
    // URL opens them. Each lookup removes the file, and the next round writes it anew.
    const auto path = cache_->storagePath() / fnd::Md5::hexDigest(url);
    for (const auto& corrupt : cases) {
        SCOPED_TRACE(corrupt.name);
        ASSERT_TRUE(fnd::AtomicFile::write(path, corrupt.bytes));

        EXPECT_FALSE(cache_->cachedResponse(url).has_value());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(DownloadCacheTest, RefreshAfterNotModifiedRenewsLifetimeAndValidatorsOnly) {
    const std::string url = "http://h/station";
    for (auto storage : {CacheStoragePolicy::Session, CacheStoragePolicy::Permanent}) {
        SCOPED_TRACE(storage == CacheStoragePolicy::Session ? "session" : "permanent");
        cache_->storeResponse(responseFor(url, "body", 10), storage);
        // The lifetime is 10 seconds, so after 20 the entry is stale but still stored. The refresh
        // gives it 30 more, and advancing by 31 makes it stale again.
        fnd::Clock::advanceVirtualTime(20);
        ASSERT_FALSE(cache_->hasFreshResponse(url));

        // The ETag is taken over, but the Content-Type is not: the kept body is still the old one,
        // and text/html would describe it wrongly.
        ASSERT_TRUE(cache_->refreshResponse(url, 30, {{"ETag", "\"v2\""}, {"Content-Type", "text/html"}}));

        const auto refreshed = cache_->cachedResponse(url);
        ASSERT_TRUE(refreshed.has_value());
        EXPECT_TRUE(cache_->hasFreshResponse(url));
        EXPECT_EQ(refreshed->etag(), "\"v2\"");
        EXPECT_EQ(refreshed->headers.value("Content-Type"), "application/octet-stream");
        EXPECT_EQ(refreshed->body, "body");
        fnd::Clock::advanceVirtualTime(31);
        EXPECT_FALSE(cache_->hasFreshResponse(url));
    }
    // There is no body to renew for an unknown URL, so the refresh reports false and the caller
    // can tell that it has nothing to use.
    EXPECT_FALSE(cache_->refreshResponse("http://h/unknown", 30, {}));
}

TEST_F(DownloadCacheTest, SharedCacheFollowsTheDataHome) {
    const auto first = DownloadCache::sharedCache();
    EXPECT_EQ(DownloadCache::sharedCache(), first);
    EXPECT_EQ(first->storagePath(), home_.path() / "Library" / "Caches" / "HTTPCache");

    // A second temporary home changes the data home while the first still exists. sharedCache()
    // must then give a new instance, not the one it handed out before.
    TempHome otherHome;
    const auto second = DownloadCache::sharedCache();
    EXPECT_NE(second, first);
    // The folder lies three levels below the home, Library/Caches/HTTPCache, so three steps up
    // lead back to it.
    EXPECT_EQ(second->storagePath().parent_path().parent_path().parent_path(), otherHome.path());
}

} // namespace
} // namespace velmora::test
