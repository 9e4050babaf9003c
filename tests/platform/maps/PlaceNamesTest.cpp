#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/maps/LabelPlacement.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/PlaceNames.h"
#include "support/TempHome.h"

namespace place_names_test {

using maps::RankedPlace;
using maps::PlaceNames;

struct Box {
    double minX, minY, maxX, maxY;
};

Box boxAt(const RankedPlace& label, int zoom) {
    const double scale = maps::LabelPlacement::pointsPerMapPoint(zoom);
    const double x = label.point.x * scale;
    const double y = label.point.y * scale;
    return {x - label.width / 2, y - label.height / 2, x + label.width / 2, y + label.height / 2};
}

bool overlap(const Box& a, const Box& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Every pair of names in the tiles around `centre` at the zoom level.
void expectNoOverlaps(PlaceNames& names, maps::Coordinate centre, int zoom, size_t atLeast) {
    const maps::MapPoint point = maps::mapPointForCoordinate(centre);
    const double tileWidth = maps::MapRect::kWorldWidth / std::ldexp(1.0, zoom);
    const long cx = static_cast<long>(point.x / tileWidth);
    const long cy = static_cast<long>(point.y / tileWidth);
    std::vector<RankedPlace> seen;
    for (long y = cy - 1; y <= cy + 1; ++y) {
        for (long x = cx - 1; x <= cx + 1; ++x) {
            for (auto& label : names.labelsInTile(zoom, x, y)) {
                const bool again = std::any_of(seen.begin(), seen.end(), [&](const RankedPlace& other) {
                    return other.name == label.name && other.point.x == label.point.x;
                });
                if (!again) {
                    seen.push_back(std::move(label));
                }
            }
        }
    }
    EXPECT_GE(seen.size(), atLeast);
    for (size_t i = 0; i < seen.size(); ++i) {
        for (size_t j = i + 1; j < seen.size(); ++j) {
            EXPECT_FALSE(overlap(boxAt(seen[i], zoom), boxAt(seen[j], zoom)))
                << seen[i].name << " and " << seen[j].name << " at zoom " << zoom;
        }
    }
}

class PlaceNamesTest : public ::testing::Test {
protected:
    void write(const std::string& name, const nlohmann::json& value) {
        ASSERT_TRUE(fnd::AtomicFile::write(folder / name, value.dump()));
    }

    std::filesystem::path folder = velmora::test::TempHome::makeTemporaryFolder("velmora-place-names");
    ~PlaceNamesTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// A city listed with its districts, and a lone village: the city is named
// from the lowest zoom on, the village only where there is room for every
// place. Entries without a name or a place on the globe are left out.
TEST_F(PlaceNamesTest, ALargerPlaceShowsFromFurtherOutThanAVillage) {
    nlohmann::json cities = nlohmann::json::array();
    cities.push_back({{"name", "Bigtown"}, {"lat", "47.0"}, {"lng", "8.0"}, {"country", "XX"}, {"admin1", "01"}});
    for (int i = 0; i < 30; ++i) {
        const double angle = i * 0.2;
        cities.push_back({{"name", "Bigtown " + std::to_string(i)},
                          {"lat", std::to_string(47.0 + 0.03 * std::sin(angle))},
                          {"lng", std::to_string(8.0 + 0.04 * std::cos(angle))},
                          {"country", "XX"}});
    }
    cities.push_back({{"name", "Lonely"}, {"lat", "40.0"}, {"lng", "-30.0"}, {"country", "XX"}});
    cities.push_back({{"name", "Nowhere"}, {"lat", "95"}, {"lng", "0"}});
    cities.push_back({{"name", ""}, {"lat", "10"}, {"lng", "10"}});
    cities.push_back({{"name", "No number"}, {"lat", "north"}, {"lng", "10"}});
    cities.push_back({{"name", "No longitude"}, {"lat", "10"}});
    write("cities.json", cities);
    write("admin1.json", nlohmann::json::array({{{"code", "XX.01"}, {"name", "Canton of Bigtown"}}}));
    write("admin2.json", nlohmann::json::array());

    auto names = PlaceNames::load(folder);
    EXPECT_EQ(names->count(), 32u);
    const maps::MapPoint bigtown = maps::mapPointForCoordinate({47.0, 8.0});
    const maps::MapPoint lonely = maps::mapPointForCoordinate({40.0, -30.0});
    const struct {
        int zoom;
        bool bigtown;
        bool lonely;
    } levels[] = {{5, true, false}, {8, true, false}, {9, true, false}, {10, true, true}, {18, true, true}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.zoom);
        EXPECT_EQ(names->isShown("Bigtown", bigtown, level.zoom), level.bigtown);
        EXPECT_EQ(names->isShown("Lonely", lonely, level.zoom), level.lonely);
    }
    EXPECT_EQ(names->isShown("Bigtown", bigtown, 4), std::nullopt) << "no names below the first zoom";
    EXPECT_EQ(names->isShown("Nowhere", bigtown, 12), std::nullopt);
    for (int zoom : {9, 12, 14}) {
        expectNoOverlaps(*names, {47.0, 8.0}, zoom, 1);
    }

    // The ranked list is kept beside the list and read by the next process;
    // a changed list is ranked anew.
    EXPECT_TRUE(std::filesystem::exists(folder / "ranked-places.bin"));
    auto again = PlaceNames::load(folder);
    EXPECT_EQ(again->count(), 32u);
    EXPECT_EQ(again->isShown("Bigtown", bigtown, 5), true);
    write("cities.json", nlohmann::json::array({cities[0]}));
    EXPECT_EQ(PlaceNames::load(folder)->count(), 1u);
}

// Without the files, or with a file that is no list of places, the map has
// no names and says why.
TEST_F(PlaceNamesTest, MissingOrBrokenFilesGiveNoNames) {
    EXPECT_EQ(PlaceNames::load(folder / "absent")->count(), 0u);
    ASSERT_TRUE(fnd::AtomicFile::write(folder / "cities.json", "[{\"name\": \"Half\", \"lat\": \"4"));
    auto broken = PlaceNames::load(folder);
    EXPECT_EQ(broken->count(), 0u);
    EXPECT_TRUE(broken->labelsInTile(12, 2000, 1400).empty());
}

// The place names of the installed data: the town of the river gorge shows
// at beach scale but not from a continent away, and the names of a crowded
// region never overlap.
TEST(PlaceNamesDataTest, InstalledNamesShowWhereTheyFitAndNeverOverlap) {
    auto& names = PlaceNames::shared();
    ASSERT_GT(names.count(), 100000u) << "run scripts/install-map-data";
    const maps::MapPoint hoodRiver = maps::mapPointForCoordinate({45.7054, -121.5215});
    EXPECT_EQ(names.isShown("Hood River", hoodRiver, 12), true);
    EXPECT_EQ(names.isShown("Hood River", hoodRiver, 6), false);
    EXPECT_EQ(names.isShown("Paris", maps::mapPointForCoordinate({48.85, 2.35}), 5), true);
    for (int zoom : {6, 9, 12}) {
        expectNoOverlaps(names, {48.85, 2.35}, zoom, 3);
    }
}

} // namespace place_names_test
