/*
 * Checks how a map centre, a zoom level and a screen size become a region in degrees, and how such
 * a region is stored as bytes and read back. Expected spans come from Mercator arithmetic: one
 * screen point covers 2^(20 - zoom) level-20 pixels, and a pixel is a fixed fraction of 360
 * degrees of longitude. Latitude spans are compared with an approximation, or just bounded where
 * that approximation does not hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Classes/shell/MapZoomRegion.h"

namespace {

constexpr gfx::Size kPhoneScreen{320, 568};
// The level-20 pixel space is 2^29 pixels around the equator.
constexpr double kDegreesPerPixelAtLevel20 = 360.0 / 536870912.0;

// The latitude extent of `pixels` level-20 pixels around `latitude`, from
// the derivative of the Mercator projection: good to a fraction of a percent
// while the span stays small.
double expectedLatitudeSpan(double latitude, double pixels) {
    // A Mercator pixel covers less latitude towards the poles, by the cosine of the latitude. At
    // the equator 568 pixels are about 0.000381 degrees, and at 84.9 degrees about a eleventh of
    // that.
    return pixels * kDegreesPerPixelAtLevel20 * std::cos(latitude * std::numbers::pi / 180.0);
}

TEST(MapZoomRegionTest, RegionsForCentresAndZoomLevels) {
    struct Case {
        const char* name;
        double latitude;
        double longitude;
        unsigned zoom;
        double longitudeSpan;
        // Negative: only checked to be finite and within a hemisphere pair.
        double latitudeSpan;
        // Wider for the zoom 11 cases away from the equator, because their spans are larger and
        // the approximation is less exact there. It is unused when latitudeSpan is negative.
        double latitudeTolerance;
    };
    // Level-20 pixels per point at zoom 11: 2^(20 - 11) = 512. So 320 points are 163840 pixels,
    // which is the 0.10986328125 degrees expected below. At zoom 0 the factor is 2^20 and the same
    // width gives 225 degrees.
    const double level11 = std::exp2(9);
    const Case cases[] = {
        {"equator at 11 (the phone's known span)", 0, 0, 11, 0.10986328125, 0.19501, 0.00001},
        {"equator at 20: one pixel per point", 0, 0, 20, 320 * kDegreesPerPixelAtLevel20,
         expectedLatitudeSpan(0, 568), 1e-8},
        {"equator at 0: wider than half the world", 0, 0, 0, 225.0, -1, 0},
        {"date line east at 11", 12.5, 179.99, 11, 0.10986328125, expectedLatitudeSpan(12.5, 568 * level11),
         2e-4},
        {"date line west at 11", -33.9, -179.99, 11, 0.10986328125,
         expectedLatitudeSpan(-33.9, 568 * level11), 2e-4},
        {"near the north pole at 11", 84.9, 10, 11, 0.10986328125, expectedLatitudeSpan(84.9, 568 * level11),
         2e-4},
        {"near the south pole at 20", -84.9, -70, 20, 320 * kDegreesPerPixelAtLevel20,
         expectedLatitudeSpan(-84.9, 568), 1e-6},
        {"the north pole itself at 11", 90, 0, 11, 0.10986328125, -1, 0},
        {"the south pole itself at 0", -90, 0, 0, 225.0, -1, 0},
        {"beyond the map's latitude at 20", 89.9, 179.99, 20, 320 * kDegreesPerPixelAtLevel20, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = MapZoomRegion::regionForCenter({c.latitude, c.longitude}, c.zoom, kPhoneScreen);
        EXPECT_EQ(region.center.latitude, c.latitude) << "the centre is the one given";
        EXPECT_EQ(region.center.longitude, c.longitude);
        EXPECT_NEAR(region.span.longitudeDelta, c.longitudeSpan, 1e-9);
        // An assertion, since the bounds and the comparison below mean nothing for an infinite or
        // NaN span. The poles are the inputs where the projection runs off to infinity.
        ASSERT_TRUE(std::isfinite(region.span.latitudeDelta));
        EXPECT_GE(region.span.latitudeDelta, 0);
        EXPECT_LE(region.span.latitudeDelta, 180);
        if (c.latitudeSpan >= 0) {
            EXPECT_NEAR(region.span.latitudeDelta, c.latitudeSpan, c.latitudeTolerance);
        }
    }
}

TEST(MapZoomRegionTest, TheSpanFollowsTheScreenInItsOrientation) {
    const auto portrait = MapZoomRegion::regionForCenter({0, 0}, 11, {320, 568});
    const auto landscape = MapZoomRegion::regionForCenter({0, 0}, 11, {568, 320});
    // The multiplication comes first and is done in double, so 568 / 320 is not cut down to 1 by
    // integer division.
    EXPECT_NEAR(landscape.span.longitudeDelta, portrait.span.longitudeDelta * 568 / 320, 1e-9);
    EXPECT_LT(landscape.span.latitudeDelta, portrait.span.latitudeDelta);
}

// Four doubles of 8 bytes make 32, with the centre's latitude in the first eight. The byte order
// is checked on single bytes because a round trip alone would also pass with the order reversed on
// both sides.
TEST(MapZoomRegionTest, StoredFormIsFourLittleEndianDoubles) {
    const maps::CoordinateRegion region{{37.75, -122.35}, {0.19501, 0.10986328125}};
    const std::string bytes = MapZoomRegion::bytes(region);
    ASSERT_EQ(bytes.size(), 32u);
    // 37.75 is 0x4042E00000000000: its lowest byte first.
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 0x40);
    // The cast matters where char is signed: a byte of 0xE0 would otherwise compare as a negative
    // number.
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 0x42);
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0xE0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x00);

    const auto back = MapZoomRegion::fromBytes(bytes);
    ASSERT_TRUE(back);
    // Compared exactly, because storing the bits of a double loses nothing.
    EXPECT_EQ(back->center.latitude, 37.75);
    EXPECT_EQ(back->center.longitude, -122.35);
    EXPECT_EQ(back->span.latitudeDelta, 0.19501);
    EXPECT_EQ(back->span.longitudeDelta, 0.10986328125);

    // One byte too few and one too many are both refused, so the length has to be exactly 32.
    EXPECT_FALSE(MapZoomRegion::fromBytes(bytes.substr(0, 31)));
    EXPECT_FALSE(MapZoomRegion::fromBytes(bytes + "x"));
}

} // namespace
