#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/TableUpdateBatch.h"

using ui::IndexPath;
using ui::TableUpdateBatch;

namespace table_update_batch_test {

TableUpdateBatch normalized(TableUpdateBatch batch) {
    batch.normalize();
    return batch;
}

TEST(TableUpdateBatchTest, SectionsShiftPastDeletionsAndInsertions) {
    // Old sections 0..4; 1 and 3 go, and new ones arrive at 0 and 2 (given
    // out of order and twice): I 0 I 2 4.
    const auto batch = normalized({.deleteSections = {3, 1}, .insertSections = {2, 0, 2}});
    const std::optional<long> expected[] = {1, std::nullopt, 3, std::nullopt, 4};
    for (long old = 0; old < 5; ++old) {
        SCOPED_TRACE(old);
        EXPECT_EQ(batch.newSection(old), expected[old]);
    }
}

TEST(TableUpdateBatchTest, RowsFollowTheirNeighboursOrAreLetGo) {
    struct Case {
        const char* name;
        TableUpdateBatch batch;
        IndexPath old;
        std::optional<IndexPath> expected;
    };
    const TableUpdateBatch rows{.deleteRows = {{0, 1}}, .insertRows = {{0, 0}}, .reloadRows = {{0, 3}}};
    const Case cases[] = {
        {"untouched", {}, {0, 2}, IndexPath{0, 2}},
        {"below an insertion", rows, {0, 0}, IndexPath{0, 1}},
        {"deleted", rows, {0, 1}, std::nullopt},
        {"after a deletion and an insertion", rows, {0, 2}, IndexPath{0, 2}},
        {"reloaded", rows, {0, 3}, std::nullopt},
        {"further down", rows, {0, 4}, IndexPath{0, 4}},
        {"other section", rows, {1, 5}, IndexPath{1, 5}},
        {"several deletions above", {.deleteRows = {{0, 0}, {0, 2}, {0, 9}}}, {0, 5}, IndexPath{0, 3}},
        {"insertions count in the new section",
         {.insertRows = {{1, 0}, {1, 1}}, .insertSections = {0}},
         {0, 0},
         IndexPath{1, 2}},
        {"section deleted above", {.deleteSections = {0}}, {1, 2}, IndexPath{0, 2}},
        {"its section deleted", {.deleteSections = {1}}, {1, 2}, std::nullopt},
        {"its section reloaded", {.reloadSections = {1}}, {1, 2}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalized(c.batch).newPath(c.old), c.expected);
    }
}

TEST(TableUpdateBatchTest, NewCountsMustBeTheOldOnesChangedByTheBatch) {
    const std::vector<long> before = {3, 2};
    struct Case {
        const char* name;
        TableUpdateBatch batch;
        std::vector<long> after;
        bool agree;
    };
    const Case cases[] = {
        {"nothing changed", {}, {3, 2}, true},
        {"a row more than announced", {}, {4, 2}, false},
        {"inserted row", {.insertRows = {{0, 3}}}, {4, 2}, true},
        {"insertion not made by the data source", {.insertRows = {{0, 3}}}, {3, 2}, false},
        {"deleted rows", {.deleteRows = {{1, 0}, {1, 1}}}, {3, 0}, true},
        {"deleted section", {.deleteSections = {0}}, {2}, true},
        {"section deletion not made", {.deleteSections = {0}}, {3, 2}, false},
        {"inserted section, any count", {.insertSections = {1}}, {3, 7, 2}, true},
        {"reloaded section, any count", {.reloadSections = {1}}, {3, 9}, true},
        {"a section too many", {}, {3, 2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalized(c.batch).countsAgree(before, c.after), c.agree);
    }
}

TEST(TableUpdateBatchTest, AMovedRowTakesItsPlaceAndTheOthersCloseUp) {
    struct Case {
        const char* name;
        IndexPath from, to, path, expected;
    };
    const Case cases[] = {
        {"above both", {0, 1}, {0, 3}, {0, 0}, {0, 0}},
        {"the moved row", {0, 1}, {0, 3}, {0, 1}, {0, 3}},
        {"between, moving down", {0, 1}, {0, 3}, {0, 2}, {0, 1}},
        {"at the target, moving down", {0, 1}, {0, 3}, {0, 3}, {0, 2}},
        {"below both", {0, 1}, {0, 3}, {0, 4}, {0, 4}},
        {"between, moving up", {0, 3}, {0, 1}, {0, 2}, {0, 3}},
        {"source section closes up", {0, 1}, {1, 0}, {0, 2}, {0, 1}},
        {"target section opens up", {0, 1}, {1, 0}, {1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableUpdateBatch::pathAfterMove(c.path, c.from, c.to), c.expected);
    }
}

} // namespace table_update_batch_test
