/*
 * Checks how a map tile travels between server, delegate and tile cache. The first request for a
 * tile returns false, loads it and stores its data; a repeat returns true and calls no delegate,
 * leaving the caller to read the cache. A reply that is no picture reaches neither delegate nor
 * cache. Since a missing callback can't be waited for, such tests call settle and then look at the
 * counters.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIMapGetMapTileRequest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace map_tile_request_test {

constexpr const char* kTilePath = "/krengine/rest/map/getMapTile";

// Copies what the callback offers, since the test reads it only after the callback has returned.
// Just the success callback is implemented, so a failed tile shows as loads staying 0.
class TileDelegate : public KRAPIMapGetMapTileRequestDelegate {
public:
    void requestDidFinishLoad(KRAPIMapGetMapTileRequest& request) override {
        ++loads;
        info = request.userInfo();
        tile = {request.tileX(), request.tileY(), request.zoom()};
    }
    int loads = 0;
    KRUserInfo info;
    std::array<std::int64_t, 3> tile{};
};

class KRAPIMapGetMapTileRequestTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        // Set after the base class is ready. At this scale the test below still expects a tile 256
        // pixels wide, so the device scale must not enlarge tiles.
        fnd::Device::setScale(2);
    }
    void TearDown() override {
        fnd::Device::resetForTests();
        StandinServerTest::TearDown();
    }

    // Every request and its callback have run.
    void settle() {
        // An empty queue is not enough: callbacks handed to the main loop may still be waiting
        // there, and runPending delivers them. Without it a count of 0 loads could merely mean too
        // early.
        fnd::MainLoop::main().pumpUntil(
            [] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; });
        fnd::MainLoop::main().runPending();
    }

    velmora::test::TempHome home;
};

TEST_F(KRAPIMapGetMapTileRequestTest, ATileIsLoadedOnceAndThenAnsweredFromTheTileCache) {
    // The San Francisco Bay at zoom 9, where the stand-in has many stations.
    const KRAPIMapGetMapTileRequest::MapRect rect{1000.5, 2000.25, 256, 128};
    auto delegate = std::make_shared<TileDelegate>();
    EXPECT_FALSE(KRAPIMapGetMapTileRequest::requestWithTileX(81, 197, 9, rect, 0.125, delegate));
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->loads == 1; }));

    EXPECT_EQ(delegate->tile, (std::array<std::int64_t, 3>{81, 197, 9}));
    // The map rectangle and zoom scale aren't among the query keys checked below; they come back
    // through userInfo. The casts need the exact stored types, double here and float for
    // zoomScale, and the fractions used are exact in binary, so plain equality works.
    EXPECT_EQ(std::any_cast<double>(delegate->info.at("mr_origin_x")), 1000.5);
    EXPECT_EQ(std::any_cast<double>(delegate->info.at("mr_origin_y")), 2000.25);
    EXPECT_EQ(std::any_cast<double>(delegate->info.at("mr_size_w")), 256);
    EXPECT_EQ(std::any_cast<double>(delegate->info.at("mr_size_h")), 128);
    EXPECT_EQ(std::any_cast<float>(delegate->info.at("zoomScale")), 0.125f);

    const auto sent = server().recordedRequests(kTilePath);
    ASSERT_EQ(sent.size(), 1u);
    const std::map<std::string, std::string> query(sent[0].queryPairs.begin(), sent[0].queryPairs.end());
    const std::map<std::string, std::string> expected{{"spot_types", "1"}, {"spot_size", "6"}, {"bg", "0"},
                                                      {"x", "81"},         {"y", "197"},       {"zoom", "9"},
                                                      {"format", "raw"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(query.at(key), value) << key;
    }
    // A changing key would make two requests for one tile differ, which has no place where tiles
    // are cached.
    EXPECT_EQ(query.count("cache_buster"), 0u);

    const auto stored = KRAPIMapGetMapTileRequest::cachedDataForTileX(81, 197, 9);
    ASSERT_TRUE(stored);
    const auto tile = gfx::Image::fromData(*stored);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->pixelWidth(), 256);

    auto again = std::make_shared<TileDelegate>();
    // The answer true means the cache holds the tile. The request count below stays 1, which shows
    // that nothing was sent again.
    EXPECT_TRUE(KRAPIMapGetMapTileRequest::requestWithTileX(81, 197, 9, rect, 0.125, again));
    settle();
    EXPECT_EQ(again->loads, 0);
    EXPECT_EQ(server().requestCount(kTilePath), 1u);
    EXPECT_FALSE(KRAPIMapGetMapTileRequest::cachedDataForTileX(82, 197, 9));
}

TEST_F(KRAPIMapGetMapTileRequestTest, ATileThatIsNoPictureNeverArrivesAndIsNotKept) {
    const std::vector<std::pair<const char*, standin::Reply>> cases{
        {"error page", {.status = 503, .body = "<html>busy</html>", .contentType = "text/html"}},
        {"not an image", {.status = 200, .body = "{\"status\":{\"status_code\":12}}"}},
    };
    // Each case uses its own column, 10 and then 11, so nothing kept from the first could answer
    // the second.
    std::int64_t column = 10;
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server().setReply(kTilePath, reply);
        auto delegate = std::make_shared<TileDelegate>();
        EXPECT_FALSE(KRAPIMapGetMapTileRequest::requestWithTileX(column, 20, 6, {}, 1.0, delegate));
        settle();
        EXPECT_EQ(delegate->loads, 0);
        EXPECT_FALSE(KRAPIMapGetMapTileRequest::cachedDataForTileX(column, 20, 6));
        EXPECT_FALSE(KRAPIMapGetMapTileRequest::requestWithTileX(column, 20, 6, {}, 1.0, delegate))
            << "asked for again";
        // Lets the repeated request finish before the next case replaces the reply.
        settle();
        ++column;
    }
}

} // namespace map_tile_request_test
