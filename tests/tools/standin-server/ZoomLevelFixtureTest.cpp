#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "StandinRest.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"

// The benchmark of the spot table parses a recorded reply of 5,000 rows
// (bench/data/zoomlevel-5000.json). It is recorded from the stand-in on the
// test clock, so the same data set records the same file:
//   standin_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteZoomLevelFixture*'
namespace zoom_level_fixture_test {

constexpr std::size_t kRows = 5000;
// Parsing a much larger file would measure the disk rather than the parser.
constexpr std::uintmax_t kMaximumBytes = 3u * 1024 * 1024;

std::filesystem::path fixturePath() {
    return (standin::DataSet::defaultDirectory() / ".." / ".." / ".." / "bench" / "data" /
            "zoomlevel-5000.json")
        .lexically_normal();
}

class ZoomLevelFixtureTest : public velmora::test::StandinServerTest {};

TEST_F(ZoomLevelFixtureTest, DISABLED_WriteZoomLevelFixture) {
    auto reply = standin_rest::call(server().port(), "spot", "getSpotSetByZoomLevel",
                                    {{"lat_min", "-90"},
                                     {"lon_min", "-180"},
                                     {"lat_max", "90"},
                                     {"lon_max", "180"},
                                     {"num_per_page", std::to_string(kRows)},
                                     {"page", "1"},
                                     {"sort", "distance"},
                                     {"units_wind", "mph"},
                                     {"units_temp", "f"},
                                     {"units_distance", "mi"}});
    ASSERT_EQ(standin_rest::statusOf(reply), standin::Envelope::success);
    ASSERT_EQ(reply["data_values"].size(), kRows);
    ASSERT_TRUE(fnd::AtomicFile::write(fixturePath(), reply.dump()));
    EXPECT_LE(std::filesystem::file_size(fixturePath()), kMaximumBytes);
}

TEST(ZoomLevelFixtureShapeTest, RecordedReplyIsAFullSpotTable) {
    auto text = fnd::AtomicFile::read(fixturePath());
    ASSERT_TRUE(text) << fixturePath() << " is missing; record it with the disabled test of this file";
    EXPECT_LE(text->size(), kMaximumBytes);
    auto reply = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(standin_rest::statusOf(reply), standin::Envelope::success);
    EXPECT_EQ(reply["data_values"].size(), kRows);
    EXPECT_EQ(standin_rest::rowsOf(reply).size(), kRows);
}

} // namespace zoom_level_fixture_test
