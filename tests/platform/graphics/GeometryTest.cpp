/*
 * Pins down the arithmetic of Rect and AffineTransform with small hand-checkable numbers. The Rect
 * tests fix three conventions that the rest build on: negative sizes are standardized, the right
 * and bottom edges lie outside, and the null rectangle differs from an empty one. The transform
 * tests then cover points, sizes, composition order, inversion and finally the bounding box of a
 * transformed Rect, where both types meet. Exact equality is used where the inputs give exact
 * results, and a tolerance where rotation or inversion brings in rounding.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Rect.h"

using gfx::AffineTransform;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

constexpr double kPi = std::numbers::pi;

// Compares the stored origin and size, not the standardized edges, so a rectangle with a negative
// size would not match its standardized twin. The tolerance absorbs the rounding of sine and
// cosine.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << actual;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << actual;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << actual;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << actual;
}

TEST(RectTest, EdgesAreStandardizedForNegativeSizes) {
    const Rect r(10, 20, -4, -6);
    // The width of -4 runs left from x = 10, so the edges are 6 and 10; likewise the height of -6
    // runs up from 20 to 14.
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(Rect(0, 0, 10, 4).center(), Point(5, 2));
}

TEST(RectTest, CombiningRectangles) {
    struct Case {
        const char* name;
        Rect a, b;
        Rect intersection, unionRect;
        bool intersects;
    };
    // Touching edges give a zero-width intersection that still has a place, {10, 0, 0, 10}, yet
    // intersects() is false. Null is neutral for a union but swallows an intersection.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true},
        {"nested", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true},
        {"disjoint", {0, 0, 10, 10}, {20, 0, 5, 5}, Rect::null(), {0, 0, 25, 10}, false},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}, {0, 0, 15, 10}, false},
        {"negative size", {10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true},
        {"with null", {1, 2, 3, 4}, Rect::null(), Rect::null(), {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Intersection and union are tried in both orders because neither may depend on which
        // operand is null or has a negative size.
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.b.intersection(c.a), c.intersection);
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
        EXPECT_EQ(c.b.unionWith(c.a), c.unionRect);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(RectTest, NullRectangle) {
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_FALSE(Rect::null().contains(Point(0, 0)));
    EXPECT_TRUE(Rect::null().offsetBy(5, 5).isNull());
    EXPECT_FALSE(Rect().isNull()) << "the zero rectangle is a place, not nothing";
    EXPECT_TRUE(Rect().isEmpty());
    // An empty rectangle still takes part in a union: the zero rectangle pulls the result back to
    // the origin, giving 0 to 6 on both axes. A null one would have left Rect(5, 5, 1, 1)
    // unchanged.
    EXPECT_EQ(Rect().unionWith(Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
}

TEST(RectTest, ContainsPointsOnTheLeftAndTopEdgesOnly) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Point point;
        bool inside;
    };
    // The range is half-open, so a point on the border between two adjoining rectangles belongs to
    // just one of them.
    const Case cases[] = {{{0, 0}, true},   {{9.999, 9.999}, true}, {{10, 5}, false},
                          {{5, 10}, false}, {{-0.001, 5}, false},   {{5, 5}, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(Rect(5, 5, 0, 10).contains(Point(5, 6))) << "an empty rectangle holds no point";
}

TEST(RectTest, ContainsRectangles) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    // An empty rectangle can lie inside another although it holds no point itself; a null one has
    // no position and lies in nothing.
    EXPECT_TRUE(r.contains(Rect(2, 2, 0, 0)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
    EXPECT_FALSE(r.contains(Rect::null()));
}

TEST(RectTest, InsetOffsetAndIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(2, 3), Rect(2, 3, 6, 14));
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(-1, -1), Rect(-1, -1, 12, 22));
    // The insets are top, left, bottom, right: x = 2, y = 1, width 10 - 2 - 4 = 4, height 20 - 1 -
    // 3 = 16.
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(EdgeInsets(1, 2, 3, 4)), Rect(2, 1, 4, 16));
    EXPECT_TRUE(Rect(0, 0, 10, 20).insetBy(6, 0).isNull()) << "insetting past the middle leaves nothing";
    EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(10, -2), Rect(11, 0, 3, 4));
    // Edges are rounded outward, not the size: x spans 0.5 to 2.6 and becomes 0 to 3, y spans 1.2
    // to 4.2 and becomes 1 to 5.
    EXPECT_EQ(Rect(0.5, 1.2, 2.1, 3.0).integral(), Rect(0, 1, 3, 4));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
}

TEST(AffineTransformTest, AppliesToPointsAndSizes) {
    const AffineTransform move = AffineTransform::translation(10, 20);
    EXPECT_EQ(move.apply(Point(1, 2)), Point(11, 22));
    EXPECT_EQ(move.apply(Size(3, 4)), Size(3, 4)) << "sizes do not move";

    // A quarter turn is clockwise on a y-down screen: the +x axis turns to +y.
    const Point turned = AffineTransform::rotation(kPi / 2).apply(Point(1, 0));
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
}

TEST(AffineTransformTest, BuildingStepsApplyInnermostFirst) {
    // Scale, then move: the scale applies to the point before the translation.
    const AffineTransform t = AffineTransform::translation(10, 0).scaled(2, 2);
    // Scaling takes (1, 1) to (2, 2) and the move then gives (12, 2); the opposite order would
    // give (22, 2).
    EXPECT_EQ(t.apply(Point(1, 1)), Point(12, 2));
    // concatenated() reads the other way round from the building steps: the receiver applies
    // first, its argument second.
    const AffineTransform sameByConcat =
        AffineTransform::scaling(2, 2).concatenated(AffineTransform::translation(10, 0));
    EXPECT_EQ(t, sameByConcat);
}

TEST(AffineTransformTest, InverseUndoesTheTransform) {
    const AffineTransform transforms[] = {
        AffineTransform::translation(5, -3),
        AffineTransform::rotation(0.7).translated(4, 9).scaled(2, 0.5),
        AffineTransform(1, 2, 3, 4, 5, 6),
    };
    for (const AffineTransform& t : transforms) {
        const auto inverse = t.inverted();
        ASSERT_TRUE(inverse.has_value());
        for (const Point p : {Point(0, 0), Point(3, -7), Point(100, 42)}) {
            const Point back = inverse->apply(t.apply(p));
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
        // A transform followed by its inverse is close to the identity, so it must be invertible
        // too.
        EXPECT_TRUE(t.concatenated(*inverse).inverted().has_value());
    }
    EXPECT_FALSE(AffineTransform::scaling(0, 1).inverted().has_value());
    // The determinant is 1 * 4 - 2 * 2 = 0, so the plane collapses onto a line and no inverse
    // exists, though no single entry is zero.
    EXPECT_FALSE(AffineTransform(1, 2, 2, 4, 0, 0).inverted().has_value());
}

TEST(AffineTransformTest, BoundingBoxOfATransformedRect) {
    const Rect r(0, 0, 100, 50);
    // The quarter turn sends (x, y) to (-y, x), so the 50 high rectangle reaches left to x = -50
    // and the 100 wide side now runs down.
    expectRectNear(AffineTransform::rotation(kPi / 2).apply(r), Rect(-50, 0, 50, 100));
    // At 45 degrees x becomes (x - y) / sqrt(2), from -50 / sqrt(2) to 100 / sqrt(2), and y
    // becomes (x + y) / sqrt(2), from 0 to 150 / sqrt(2). Both spans are 150 / sqrt(2).
    const double diagonal = 150 / std::sqrt(2.0);
    expectRectNear(AffineTransform::rotation(kPi / 4).apply(r),
                   Rect(-50 / std::sqrt(2.0), 0, diagonal, diagonal));
    expectRectNear(AffineTransform::scaling(-1, 2).apply(r), Rect(-100, 0, 100, 100));
}

} // namespace
