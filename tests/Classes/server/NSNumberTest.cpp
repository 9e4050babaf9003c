/*
 * Checks how a wind direction in degrees becomes a compass text, and how that text is then
 * translated. The degrees choose one of sixteen sectors, each 22.5 degrees wide, and the sector's
 * English abbreviation is the key looked up in the strings of the current language. Degrees
 * outside 0 to 360 give an empty text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/server/NSNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/TemporaryResources.h"

namespace {

TEST(NSNumberTest, DirectionsFallIntoTheirCompassSectorWithBothBounds) {
    struct Case {
        float degrees;
        const char* text;
    };
    // A sector's upper bound belongs to it: 11.25 is still N and 11.26 is NNE. The last bound goes
    // the other way, because 348.75 is already N, so N holds both of its bounds.
    const Case cases[] = {
        {0, "N"},        {11.25f, "N"},    {11.26f, "NNE"}, {33.75f, "NNE"}, {33.76f, "NE"},
        {56.25f, "NE"},  {78.75f, "ENE"},  {90, "E"},       {101.25f, "E"},  {123.75f, "ESE"},
        {146.25f, "SE"}, {168.75f, "SSE"}, {180, "S"},      {191.25f, "S"},  {213.75f, "SSW"},
        {236.25f, "SW"}, {258.75f, "WSW"}, {270, "W"},      {281.25f, "W"},  {303.75f, "WNW"},
        {326.25f, "NW"}, {326.26f, "NNW"}, {348.6f, "NNW"}, {348.75f, "N"},  {359.9f, "N"},
        {360, "N"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSNumber::directionString(c.degrees), c.text) << c.degrees;
    }
}

TEST(NSNumberTest, DirectionsOutsideTheCircleHaveNoText) {
    // Degrees are not wrapped round the circle: 360 is N, but 360.5 and -0.001 have no text.
    for (const float degrees : {-1.0f, -0.001f, 360.5f, 720.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(NSNumber::directionString(degrees), "") << degrees;
    }
}

TEST(NSNumberTest, CompassTextsAreLocalised) {
    velmora::test::TemporaryResources resources;
    resources.write("strings/en.json", R"({"E": "E"})");
    resources.write("strings/de.json", R"({"E": "O", "SSE": "SSO"})");
    fnd::LocalizedStrings::setLanguage("de");
    // The language is static state shared with other tests, so the guard resets it however this
    // test ends.
    fnd::ScopeGuard unpin([] { fnd::LocalizedStrings::setLanguage(""); });
    EXPECT_EQ(NSNumber::directionString(90), "O");
    EXPECT_EQ(NSNumber::directionString(160), "SSO");
    EXPECT_EQ(NSNumber::directionString(0), "N") << "the text itself when no translation exists";
}

} // namespace
