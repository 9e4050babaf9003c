/*
 * Checks PlaceListCache by round trip and by damage: one test writes two places under a sources
 * string and reads them back, the other puts spoilt bytes into the same file and expects no list.
 * Each test works in a temporary folder of its own, removed with the fixture.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/maps/PlaceListCache.h"
#include "support/TempHome.h"

namespace place_list_cache_test {

using maps::PlaceListCache;
using maps::RankedPlace;

class PlaceListCacheTest : public ::testing::Test {
protected:
    ~PlaceListCacheTest() override {
        std::error_code ignored;
        // With an error_code a failed removal is reported there instead of thrown, which in a
        // destructor would end the program.
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder = velmora::test::TempHome::makeTemporaryFolder("velmora-place-list");
    // Made from folder, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::filesystem::path file = folder / "ranked-places.bin";
    const std::vector<RankedPlace> places = {
        {"Hood River", {44000000.5, 93000000.25}, 62.5, 16, 4},
        {"Zürich", {140000000, 90000000}, 48, 16, 688},
    };
};

// A kept list comes back as it was, for the sources it was made from only.
TEST_F(PlaceListCacheTest, AKeptListIsTakenOnlyForItsSources) {
    ASSERT_TRUE(PlaceListCache::write(file, "sources A", places));
    const auto read = PlaceListCache::read(file, "sources A");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ((*read)[i].name, places[i].name);
        // Compared exactly: 44000000.5 fits a double but not a float, so a coordinate narrowed on
        // the way would show here.
        EXPECT_EQ((*read)[i].point.x, places[i].point.x);
        EXPECT_EQ((*read)[i].point.y, places[i].point.y);
        EXPECT_EQ((*read)[i].width, places[i].width);
        EXPECT_EQ((*read)[i].height, places[i].height);
        EXPECT_EQ((*read)[i].size, places[i].size);
    }
    EXPECT_FALSE(PlaceListCache::read(file, "sources B"));
    EXPECT_FALSE(PlaceListCache::read(folder / "absent.bin", "sources A"));
}

// A damaged file (cut short, with more behind, or claiming more than it
// holds) is not taken.
TEST_F(PlaceListCacheTest, ADamagedFileIsNotTaken) {
    ASSERT_TRUE(PlaceListCache::write(file, "sources", places));
    const std::string whole = fnd::AtomicFile::read(file).value_or("");
    const std::string head = "velmora ranked places 1\nsources\n";
    std::string huge = head;
    const std::uint64_t count = 1ull << 40;
    // The count goes in as eight raw bytes with no entry behind it, so it claims 2^40 places in a
    // file that holds none.
    huge.append(reinterpret_cast<const char*>(&count), sizeof count);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"more behind", whole + "x"},
        {"a huge count", huge},
        {"no count", head},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fnd::AtomicFile::write(file, c.bytes));
        EXPECT_FALSE(PlaceListCache::read(file, "sources"));
    }
}

} // namespace place_list_cache_test
