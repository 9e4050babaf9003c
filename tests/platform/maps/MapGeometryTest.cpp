#include <gtest/gtest.h>

#include "platform/maps/MapGeometry.h"

TEST(MapGeometryTest, Placeholder) {
    EXPECT_TRUE(maps::isValidCoordinate({0, 0}));
}
