/*
 * Pins how two spots compare under the sort codes 0 to 7, and how whole lists sort by the same
 * codes. The tests build spots from literal rows with spotFromRow and hand them to the comparator
 * or to the sort. Pair tests check the answer in both directions and how a stored setting becomes
 * a code. List tests check that a sort repeats exactly, loses no entry and copes with an empty
 * list or a null entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/server/KRSpot.h"
#include "SpotRowFactory.h"
#include "support/LogCapture.h"

namespace spot_comparator_test {

using velmora::test::spotFromRow;

// One pair of rows with the answer for each direction. The swapped answer is written out instead
// of negating the first, because the comparator is not antisymmetric: two rows without a timestamp
// give 1 both ways under code 4, and two equal spot ids give -1 both ways under code 7.
struct ComparisonCase {
    const char* name;
    std::int64_t code;
    fnd::Value a;
    fnd::Value b;
    int expected;
    // The answer with the arguments swapped.
    int swapped;
};

// Names are often set against the field under test, so a wrong fallback to the name shows: the
// spot at distance 2.5 is "Z" and the one at 7 is "A", and -1 can only come from the distance.
// "Spot 10" comes before "Spot 9" because the character 1 sorts before 9.
TEST(CompareSpotsBySortOrderTest, EveryCodeWithItsTiesAndMissingValues) {
    const std::vector<ComparisonCase> cases = {
        {"name ignores case", 0, {{"name", "alpha"}}, {{"name", "Beta"}}, -1, 1},
        {"name equal but for case", 0, {{"name", "Reef"}}, {{"name", "REEF"}}, 0, 0},
        {"name missing on one side", 0, {{"name", nullptr}}, {{"name", "Beta"}}, 0, 0},
        {"name is not numeric", 0, {{"name", "Spot 10"}}, {{"name", "Spot 9"}}, -1, 1},
        {"distance nearer first",
         1,
         {{"distance", 2.5}, {"name", "Z"}},
         {{"distance", 7}, {"name", "A"}},
         -1,
         1},
        {"distance tie by name",
         1,
         {{"distance", 3}, {"name", "b"}},
         {{"distance", 3}, {"name", "A"}},
         1,
         -1},
        {"provider ascending", 2, {{"provider", 1}, {"name", "Z"}}, {{"provider", 9}, {"name", "A"}}, -1, 1},
        {"provider tie by name",
         2,
         {{"provider", 3}, {"name", "a"}},
         {{"provider", 3}, {"name", "B"}},
         -1,
         1},
        {"rank highest first",
         3,
         {{"spot_rank", 9.5}, {"name", "Z"}},
         {{"spot_rank", 2}, {"name", "A"}},
         -1,
         1},
        {"rank tie by name",
         3,
         {{"spot_rank", 4}, {"name", "Cove"}},
         {{"spot_rank", 4}, {"name", "bay"}},
         1,
         -1},
        {"reading newest first",
         4,
         {{"timestamp", "2026-12-14 10:00:00+0000"}},
         {{"timestamp", "2026-12-14 09:00:00+0000"}},
         -1,
         1},
        {"reading missing on both sides", 4, {{"name", "a"}}, {{"name", "b"}}, 1, 1},
        {"reading missing on one side",
         4,
         {{"timestamp", "2026-12-14 10:00:00+0000"}},
         {{"name", "b"}},
         -1,
         1},
        {"wind strongest first", 5, {{"avg", 15}}, {{"avg", 4.5}}, -1, 1},
        {"wind calm before no reading", 5, {{"avg", 0}}, {{"name", "no reading"}}, -1, 1},
        {"wind equal without name tie-break",
         5,
         {{"avg", 7}, {"name", "a"}},
         {{"avg", 7}, {"name", "b"}},
         0,
         0},
        {"user order ascending", 6, {{"fav_sort_order", 1}}, {{"fav_sort_order", 4}}, -1, 1},
        {"user order equal is never 0", 6, {{"fav_sort_order", 2}}, {{"fav_sort_order", 2}}, -1, -1},
        {"spot id ascending", 7, {{"spot_id", 5}}, {{"spot_id", 12}}, -1, 1},
        {"spot id equal is never 0", 7, {{"spot_id", 5}}, {{"spot_id", 5}}, -1, -1},
    };
    // The answers must be exactly -1, 0 or 1; another number of the right sign fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = spotFromRow(c.a);
        const auto b = spotFromRow(c.b);
        EXPECT_EQ(compareSpotsBySortOrder(*a, *b, c.code), c.expected);
        EXPECT_EQ(compareSpotsBySortOrder(*b, *a, c.code), c.swapped);
    }
}

// The two spots disagree by design: "Zulu" is nearer and "Alpha" is first by name. Code 1
// therefore gives -1 and code 0 gives 1, so the sign alone tells which code the setting was read
// as.
TEST(CompareSpotsBySortOrderTest, TheCodeComesFromASettingAndUnknownCodesCompareEqual) {
    const auto near = spotFromRow({{"name", "Zulu"}, {"distance", 1}});
    const auto far = spotFromRow({{"name", "Alpha"}, {"distance", 9}});
    struct Case {
        const char* name;
        std::optional<fnd::Value> context;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a number", fnd::Value(1), -1},
        {"a numeric text", fnd::Value("1"), -1},
        {"no setting is code 0", std::nullopt, 1},
        {"not a number is code 0", fnd::Value("x"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareSpotsBySortOrder(*near, *far, c.context), c.expected);
    }
    // The nearest codes outside the known range on either side.
    for (const std::int64_t code : {-1, 8}) {
        SCOPED_TRACE(code);
        // A new capture for each code, so the count of 2 below means one logged line for each of
        // the two comparisons in this pass.
        velmora::test::LogCapture log;
        EXPECT_EQ(compareSpotsBySortOrder(*near, *far, code), 0);
        EXPECT_EQ(compareSpotsBySortOrder(*far, *near, code), 0);
        const auto lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("Invalid sort order.") != std::string::npos;
                                }),
                  2);
    }
}

// Names give the expected order; ties within a code make the result depend
// on a comparator that is not a strict order, which must still be the same
// list, whole and in the same order, every time.
TEST(CompareSpotsBySortOrderTest, SortingGivesTheSameCompleteOrderEveryTime) {
    std::vector<std::shared_ptr<KRSpot>> spots;
    const char* const names[] = {"delta", "Alpha",   "charlie", "bravo", "Echo",
                                 "alpha", "foxtrot", "golf",    "Hotel"};
    // The small remainders force ties: entries 0, 4 and 8 share spot id 100 and rank 0, while 0, 3
    // and 6 share distance 0 and user order 0.
    for (int i = 0; i < 9; ++i) {
        fnd::Value row{{"spot_id", 100 - i % 4}, {"name", names[i]},   {"distance", i % 3},
                       {"provider", i % 2 + 1},  {"spot_rank", i % 4}, {"fav_sort_order", i % 3}};
        // Entries 0, 3 and 6 get no wind and no timestamp, so codes 4 and 5 also sort missing
        // readings.
        if (i % 3 != 0) {
            row["avg"] = i * 1.5;
            row["timestamp"] = "2026-12-14 0" + std::to_string(i) + ":00:00+0000";
        }
        spots.push_back(spotFromRow(row));
    }
    for (std::int64_t code = 0; code <= 7; ++code) {
        SCOPED_TRACE(code);
        auto once = spots;
        sortSpotsBySortOrder(once, fnd::Value(code));
        auto twice = spots;
        sortSpotsBySortOrder(twice, fnd::Value(code));
        // The lists hold shared pointers, so this compares identity: two tied spots that changed
        // places would fail even with equal fields.
        EXPECT_EQ(once, twice);
        EXPECT_TRUE(std::is_permutation(once.begin(), once.end(), spots.begin(), spots.end()));
        // No two neighbours stand the wrong way round by both of the
        // comparator's answers.
        for (std::size_t i = 1; i < once.size(); ++i) {
            // One positive answer is not enough to call a pair inverted, since two spots without a
            // timestamp answer 1 in both directions under code 4.
            const bool inverted = compareSpotsBySortOrder(*once[i - 1], *once[i], code) > 0 &&
                                  compareSpotsBySortOrder(*once[i], *once[i - 1], code) < 0;
            EXPECT_FALSE(inverted) << "at " << i;
        }
    }
    auto byName = spots;
    sortSpotsBySortOrder(byName, fnd::Value(0));
    std::vector<std::string> sortedNames;
    for (const auto& spot : byName) {
        sortedNames.push_back(*spot->name());
    }
    EXPECT_EQ(sortedNames, (std::vector<std::string>{"Alpha", "alpha", "bravo", "charlie", "delta", "Echo",
                                                     "foxtrot", "golf", "Hotel"}))
        << "equal names keep their order";
}

// Only the size is checked for the list with a null entry; where the null ends up is left open.
TEST(CompareSpotsBySortOrderTest, SortingToleratesEmptyAndMissingEntries) {
    std::vector<std::shared_ptr<KRSpot>> none;
    sortSpotsBySortOrder(none, fnd::Value(3));
    EXPECT_TRUE(none.empty());
    std::vector<std::shared_ptr<KRSpot>> withGap{spotFromRow({{"name", "b"}}), nullptr,
                                                 spotFromRow({{"name", "a"}})};
    sortSpotsBySortOrder(withGap, fnd::Value(0));
    EXPECT_EQ(withGap.size(), 3u);
}

} // namespace spot_comparator_test
