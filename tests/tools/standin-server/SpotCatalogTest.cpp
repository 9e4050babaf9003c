/*
 * Checks the spot catalogue and the generator that fills it. Most tests share one catalogue built
 * from the sample data set and put its lookups by id, box, radius and name to the test, with a
 * plain scan over all spots as the yardstick for boxes and the date-line radius. The others call
 * the generator directly, on the sample description or on small JSON texts, to see that equal
 * input gives equal spots and that malformed input lowers the count. Lookups are compared by
 * address, so results have to point into the catalogue itself.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotGenerator.h"

namespace spot_catalog_test {

using standin::SpotCatalog;
using standin::SpotCodes;
using standin::SpotRecord;

// The function-local static is built on the first call and kept until the program ends, so the
// tests share one catalogue and the references and pointers they take from it stay valid.
const SpotCatalog& sampleCatalog() {
    static const auto catalog = SpotCatalog::fromDataSet(standin::DataSet());
    return *catalog;
}

TEST(SpotCatalogTest, SampleDataSetHoldsEveryKindOfSpot) {
    const SpotCatalog& catalog = sampleCatalog();
    ASSERT_GE(catalog.spots().size(), 5000u);

    std::map<int, int> byType;
    std::map<int, int> stationsByStatus;
    std::map<int, int> stationsByProvider;
    std::set<std::uint64_t> ids;
    std::set<std::string> names;
    for (const SpotRecord& spot : catalog.spots()) {
        ++byType[spot.type];
        if (spot.type == SpotCodes::weatherStation) {
            ++stationsByStatus[spot.status];
            ++stationsByProvider[spot.provider];
        } else {
            EXPECT_EQ(spot.status, SpotCodes::reporting) << spot.name << ": only stations fail";
        }
        EXPECT_TRUE(ids.insert(spot.id).second) << "duplicate id " << spot.id;
        // Names go in lower case, so two spots that differ only in capitals count as duplicates,
        // in line with name searches that ignore case.
        EXPECT_TRUE(names.insert(standin::QueryValues::lowerCase(spot.name)).second)
            << "duplicate name " << spot.name;
        EXPECT_LE(std::abs(spot.latitude()), 90.0);
        EXPECT_LT(std::abs(spot.longitude()), 180.0);
        // Compares addresses, not contents: an equal copy of the spot would fail here.
        EXPECT_EQ(catalog.find(spot.id), &spot);
    }
    EXPECT_GT(byType[SpotCodes::weatherStation], byType[SpotCodes::nowcastPoint]);
    EXPECT_GT(byType[SpotCodes::tideStation], 0);
    EXPECT_GT(byType[SpotCodes::nowcastPoint], 0);
    // Uses count() because operator[] would insert a zero entry for the type it asks about.
    EXPECT_EQ(byType.count(SpotCodes::userSpot), 0u) << "user spots live in accounts only";
    for (int status : {SpotCodes::reporting, SpotCodes::inactive, SpotCodes::down, SpotCodes::late}) {
        EXPECT_GT(stationsByStatus[status], 0) << "status " << status;
    }
    // Multiplies before the integer division: with 1001 stations 3003 / 4 is 750, so at least 751
    // must be reporting.
    EXPECT_GT(stationsByStatus[SpotCodes::reporting], byType[SpotCodes::weatherStation] * 3 / 4);
    // Picks the entry with the largest count, and its key is the provider: {1: 3000, 2: 400} gives
    // 1.
    auto ownNetwork = std::max_element(stationsByProvider.begin(), stationsByProvider.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(ownNetwork->first, 1) << "most stations belong to the maker's own network";
    EXPECT_GE(stationsByProvider.size(), 4u);
    EXPECT_EQ(catalog.find(0), nullptr);
}

TEST(SpotCatalogTest, SpotsCrowdTheNamedCoastsAndLeaveTheOpenOceanEmpty) {
    const SpotCatalog& catalog = sampleCatalog();
    // Both limits are inclusive, so 0 and 0 demand an empty circle.
    struct Area {
        const char* name;
        double latitude;
        double longitude;
        double radiusKm;
        std::size_t atLeast;
        std::size_t atMost;
    };
    for (const Area& area : {Area{"Californian coast", 36.0, -121.0, 400, 400, 100000},
                             Area{"North Sea", 54.0, 4.0, 500, 400, 100000},
                             Area{"South-east Pacific", -45.0, -110.0, 1500, 0, 0},
                             Area{"Antarctica", -80.0, 0.0, 1500, 0, 0}}) {
        std::size_t count = catalog.within(area.latitude, area.longitude, area.radiusKm).size();
        EXPECT_GE(count, area.atLeast) << area.name;
        EXPECT_LE(count, area.atMost) << area.name;
    }
}

TEST(SpotCatalogTest, QueriesAgreeWithAPlainScanOfEverySpot) {
    const SpotCatalog& catalog = sampleCatalog();
    struct Box {
        double latMin, lonMin, latMax, lonMax;
    };
    // A box over the date line, one ending exactly on it, and one wider than
    // the world.
    for (const Box& box : {Box{36.5, -123.0, 38.5, -121.0}, Box{20.0, 170.0, 55.0, -125.0},
                           Box{-50.0, 100.0, 0.0, 180.0}, Box{-90.0, -400.0, 90.0, 400.0}}) {
        SCOPED_TRACE(std::to_string(box.lonMin) + " to " + std::to_string(box.lonMax));
        std::set<std::uint64_t> expected;
        for (const SpotRecord& spot : catalog.spots()) {
            // The expected set is worked out without the catalogue's own query. For the box from
            // 170 to -125, west 170 is greater than east -125, so it wraps: 175 and -130 are
            // inside, 0 is not. An east edge of exactly 180 is kept as it is, so 100 to 180 needs
            // no wrap. The box from -400 to 400 is 800 degrees wide and takes every longitude,
            // whatever its normalized edges are.
            double west = standin::GeoMath::normalizedLongitude(box.lonMin);
            double east = box.lonMax == 180.0 ? 180.0 : standin::GeoMath::normalizedLongitude(box.lonMax);
            bool wraps = box.lonMax - box.lonMin < 360.0 && west > east;
            bool inLongitude = box.lonMax - box.lonMin >= 360.0 ||
                               (wraps ? spot.longitude() >= west || spot.longitude() <= east
                                      : spot.longitude() >= west && spot.longitude() <= east);
            if (spot.latitude() >= box.latMin && spot.latitude() <= box.latMax && inLongitude) {
                expected.insert(spot.id);
            }
        }
        std::set<std::uint64_t> found;
        for (const SpotRecord* spot : catalog.inBox(box.latMin, box.lonMin, box.latMax, box.lonMax)) {
            found.insert(spot->id);
        }
        // Without this a query that finds nothing would agree with a scan that finds nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(found, expected);
    }

    // Near the date line a radius must reach across it.
    auto found = catalog.within(30.0, -179.5, 800.0);
    // At 30 degrees north 800 km is about 8.3 degrees of longitude, so the circle around -179.5
    // reaches west to roughly 172 on the other side of the date line.
    std::size_t expected =
        std::count_if(catalog.spots().begin(), catalog.spots().end(), [](const SpotRecord& s) {
            return standin::GeoMath::distanceKm(30.0, -179.5, s.latitude(), s.longitude()) <= 800.0;
        });
    EXPECT_EQ(found.size(), expected);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const auto& a, const auto& b) { return a.distanceKm < b.distanceKm; }));
}

TEST(SpotCatalogTest, SameDescriptionGivesTheSameSpotsAndAnotherSeedOthers) {
    nlohmann::json description = standin::DataSet().load("spots.json");
    ASSERT_TRUE(description.is_object());
    auto first = standin::SpotGenerator::generate(description);
    auto second = standin::SpotGenerator::generate(description);
    // Must hold before the loop, which indexes both lists by the first one's size.
    ASSERT_EQ(first.spots.size(), second.spots.size());
    for (std::size_t i = 0; i < first.spots.size(); ++i) {
        const SpotRecord& a = first.spots[i];
        const SpotRecord& b = second.spots[i];
        // Coordinates are compared exactly, with no tolerance, since the same seed has to repeat
        // the same arithmetic.
        ASSERT_TRUE(a.id == b.id && a.name == b.name && a.latitude() == b.latitude() &&
                    a.longitude() == b.longitude() && a.type == b.type && a.status == b.status &&
                    a.rank == b.rank && a.climate.seed == b.climate.seed)
            << "spot " << i << " differs: " << a.name << " / " << b.name;
    }

    // The seed is the one thing changed, so differing names can only come from it.
    description["seed"] = description["seed"].get<std::uint64_t>() + 1;
    auto reseeded = standin::SpotGenerator::generate(description);
    std::size_t sameNames = 0;
    for (std::size_t i = 0; i < std::min(first.spots.size(), reseeded.spots.size()); ++i) {
        sameNames += first.spots[i].name == reseeded.spots[i].name ? 1 : 0;
    }
    // Names may coincide by chance at the same index: with 5000 spots, up to 499 matches pass.
    EXPECT_LT(sameNames, first.spots.size() / 10);
}

TEST(SpotCatalogTest, BrokenDescriptionsGiveFewerSpotsNotACrash) {
    struct Case {
        const char* name;
        const char* json;
        std::size_t spots;
    };
    for (const Case& test : {
             // Each text is valid JSON, so parse() succeeds and only its structure is wrong. The
             // third region asks for 50 spots but has no coast to put them on. In the "Bay" coast
             // two proper points, [10, 20] and [11, 21], remain beside the malformed ones, enough
             // for all 20 spots. The last case has a usable coast but no numeric spot count.
             Case{"not an object", "[1, 2]", 0},
             Case{"regions not a list", R"({"regions": "everywhere"})", 0},
             Case{"region without coasts", R"({"regions": [{"name": "Nowhere", "spots": 50}]})", 0},
             Case{"malformed coast points kept apart",
                  R"({"regions": [{"name": "Bay", "spots": 20, "places": 2,
                      "coasts": [[[10, 20], "x", [10.5], [11, 21]]]}]})",
                  20},
             Case{"wrong types everywhere",
                  R"({"seed": "x", "providers": 3, "syllables": [], "regions": [{"name": 5, "spots": "many",
                      "coasts": [[[1, 2], [1, 3]]]}]})",
                  0},
         }) {
        SCOPED_TRACE(test.name);
        auto world = standin::SpotGenerator::generate(nlohmann::json::parse(test.json));
        // Read before the move below, which hands the spots over to the catalogue.
        EXPECT_EQ(world.spots.size(), test.spots);
        SpotCatalog catalog(std::move(world));
        EXPECT_TRUE(catalog.inBox(-90, -180, 90, 180).size() == test.spots);
    }
}

TEST(SpotCatalogTest, FindsPlacesAndRegionsByNameInAnyCase) {
    const SpotCatalog& catalog = sampleCatalog();
    ASSERT_FALSE(catalog.places().empty());
    const standin::Place& place = catalog.places()[7];
    std::string shouted = place.name;
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), ::toupper);
    EXPECT_EQ(catalog.placeNamed(shouted), &place);
    // The whole name has to match; a known name followed by more text is no hit.
    EXPECT_EQ(catalog.placeNamed(place.name + "x"), nullptr);
    const standin::Region* region = catalog.regionNamed("north sea");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->name, "North Sea");
    EXPECT_NEAR(region->latitude, 55.0, 3.0);

    // The query is in capitals while find() is case-sensitive, so each hit must carry the data's
    // own spelling. An empty result would pass this loop, hence the check for hits after it.
    for (const SpotRecord* spot : catalog.spotsNamedLike("REEF")) {
        EXPECT_NE(spot->name.find("Reef"), std::string::npos) << spot->name;
    }
    EXPECT_FALSE(catalog.spotsNamedLike("reef").empty());
    // An empty text is contained in every name, yet it must select no spot.
    EXPECT_TRUE(catalog.spotsNamedLike("").empty());
}

} // namespace spot_catalog_test
