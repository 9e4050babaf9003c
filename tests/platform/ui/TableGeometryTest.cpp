#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/TableGeometry.h"

using gfx::Point;
using gfx::Rect;
using ui::IndexPath;
using ui::TableGeometry;

namespace table_geometry_test {

constexpr double kWidth = 320;

// Below a 100-point table header:
//   section 0: header 100-122, rows 122-166, two of no height at 166 (one
//              given as negative), 166-226, footer 226-236
//   section 1: no header, no rows, footer 236-266
//   section 2: header 266-271, row 271-291, no footer
TableGeometry threeSections() {
    return TableGeometry(100, {{22, {44, 0, -5, 60}, 10}, {0, {}, 30}, {5, {20}, 0}});
}

TEST(TableGeometryTest, RectanglesStackHeadersRowsAndFootersSectionBySection) {
    const TableGeometry geometry = threeSections();
    struct Case {
        const char* name;
        Rect actual;
        Rect expected;
    };
    const Case cases[] = {
        {"first row", geometry.rectForRow({0, 0}, kWidth), {0, 122, kWidth, 44}},
        {"row of no height", geometry.rectForRow({0, 1}, kWidth), {0, 166, kWidth, 0}},
        {"negative height counts as none", geometry.rectForRow({0, 2}, kWidth), {0, 166, kWidth, 0}},
        {"row after empty rows", geometry.rectForRow({0, 3}, kWidth), {0, 166, kWidth, 60}},
        {"row of the last section", geometry.rectForRow({2, 0}, kWidth), {0, 271, kWidth, 20}},
        {"whole section", geometry.rectForSection(0, kWidth), {0, 100, kWidth, 136}},
        {"section without rows", geometry.rectForSection(1, kWidth), {0, 236, kWidth, 30}},
        {"header", geometry.rectForHeader(2, kWidth), {0, 266, kWidth, 5}},
        {"header of no height", geometry.rectForHeader(1, kWidth), {0, 236, kWidth, 0}},
        {"footer", geometry.rectForFooter(0, kWidth), {0, 226, kWidth, 10}},
        {"row past the end of its section", geometry.rectForRow({1, 0}, kWidth), {}},
        {"negative row", geometry.rectForRow({0, -1}, kWidth), {}},
        {"section past the end", geometry.rectForSection(3, kWidth), {}},
        {"negative section", geometry.rectForHeader(-1, kWidth), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(geometry.numberOfSections(), 3);
    EXPECT_EQ(geometry.numberOfRows(0), 4);
    EXPECT_EQ(geometry.numberOfRows(1), 0);
    EXPECT_EQ(geometry.numberOfRows(7), 0);
    EXPECT_EQ(geometry.bottom(), 291);
    EXPECT_EQ(TableGeometry(100, {}).bottom(), 100) << "no sections end where they would start";
}

TEST(TableGeometryTest, PointsFindTheRowUnderThem) {
    const TableGeometry geometry = threeSections();
    struct Case {
        const char* name;
        Point point;
        std::optional<IndexPath> expected;
    };
    const Case cases[] = {
        {"table header", {10, 50}, std::nullopt},
        {"section header", {10, 110}, std::nullopt},
        {"top edge of a row", {10, 122}, IndexPath{0, 0}},
        {"just above the next row", {10, 165.9}, IndexPath{0, 0}},
        {"rows of no height are passed over", {10, 166}, IndexPath{0, 3}},
        {"footer", {10, 230}, std::nullopt},
        {"section without rows", {10, 250}, std::nullopt},
        {"last row", {319, 290}, IndexPath{2, 0}},
        {"below every section", {10, 291}, std::nullopt},
        {"left of the table", {-1, 130}, std::nullopt},
        {"right edge", {kWidth, 130}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometry.pathAt(c.point, kWidth), c.expected);
    }
}

TEST(TableGeometryTest, VisibleRowsAreThoseOverlappingTheRange) {
    const TableGeometry geometry = threeSections();
    struct Case {
        const char* name;
        double minY, maxY;
        std::vector<IndexPath> expected;
    };
    const Case cases[] = {
        {"above every row", 0, 100, {}},
        {"a row starting at the bottom edge is not shown", 0, 122, {}},
        {"part of the first row", 100, 150, {{0, 0}}},
        {"rows of no height inside the range show", 150, 170, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"a row ending at the top edge is not shown", 226, 300, {{2, 0}}},
        {"everything", 0, 1000, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 0}}},
        {"below every row", 291, 400, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometry.rowsBetween(c.minY, c.maxY), c.expected);
    }
}

} // namespace table_geometry_test
