/*
 * Checks the pixels of rain radar frames against the reflectivity computed for single places. For
 * each view the test calls the service object directly, without a server, decodes the reply as an
 * image and works out the latitude and longitude under a pixel by itself. Whether that pixel is
 * drawn must then agree with the reflectivity there at the same time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/graphics/Image.h"
#include "tools/standin-server/ImageryService.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/StandinLand.h"
#include "tools/standin-server/TimeText.h"

namespace imagery_service_test {

using standin::ImageryService;
using standin::StandinLand;
// Counts whole days since 1970 and adds the hour, all in UTC: 1 January 2026 at hour 0 is day
// 20454, so 20454 * 86400 = 1767225600.
double secondsSince1970(std::chrono::year_month_day day, int hour) {
    return static_cast<double>(std::chrono::sys_days(day).time_since_epoch().count()) * 86400.0 + hour * 3600.0;
}

// The frame time the radar host reads: "yyyy-MM-ddTHH:mm:ssZ".
std::string frameTime(double seconds) {
    std::string text = standin::TimeText::utc(seconds);
    std::replace(text.begin(), text.end(), ' ', 'T');
    return text + "Z";
}

// A frame works its showers out once for the whole picture; every place in
// it, across the date line and at the edges of the world too, shows rain
// exactly where the reflectivity of that one place reaches the scale's
// lowest step.
TEST(ImageryServiceTest, ARadarFrameShowsRainWhereTheReflectivityReachesFifteenDbz) {
    using namespace std::chrono;
    struct Case {
        const char* name;
        double latitude;
        double longitude;
        int zoom;
        int width;
        int height;
        double seconds;
    };
    // The second view sits half a degree from the date line, under 6 of the 4096 pixels around the
    // world at zoom 4, and reaches 200 pixels to either side. The third is 512 by 320 over a world
    // of 256 by 256.
    const Case cases[] = {
        {"the North Sea", 54.2, 8.2, 6, 300, 400, secondsSince1970(2026y / December / 16, 9)},
        {"across the date line", -40, -179.5, 4, 400, 250, secondsSince1970(2025y / June / 1, 12)},
        {"the world, twice across and beyond its poles", 20, 20, 0, 512, 320,
         secondsSince1970(2026y / January / 1, 0)},
    };
    ImageryService service;
    int raining = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::Request request;
        request.path = "/krengine/rest/radar/getMap";
        request.setQueryText("center_lat=" + std::to_string(c.latitude) + "&center_lon=" +
                             std::to_string(c.longitude) + "&zoom=" + std::to_string(c.zoom) +
                             "&width=" + std::to_string(c.width) + "&height=" + std::to_string(c.height) +
                             "&date=" + frameTime(c.seconds));
        const auto reply = service.radarMap(request);
        ASSERT_EQ(reply.status, 200) << reply.body;
        const auto frame = gfx::Image::fromData(reply.body);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->pixelWidth(), c.width);
        const double worldSize = 256.0 * std::pow(2.0, c.zoom);
        const double originX = StandinLand::unitX(c.longitude) * worldSize - c.width / 2.0;
        const double originY = StandinLand::unitY(c.latitude) * worldSize - c.height / 2.0;
        // Every third row and column is sampled, one pixel in nine; the added 0.5 below aims at
        // the pixel's centre.
        for (int y = 0; y < c.height; y += 3) {
            const double unitY = (originY + y + 0.5) / worldSize;
            for (int x = 0; x < c.width; x += 3) {
                const bool drawn = frame->colorAtPixel(x, y).alpha() > 0;
                // The picture does not repeat vertically, so rows outside 0 to 1 have no latitude
                // and must stay clear.
                if (unitY < 0 || unitY > 1) {
                    ASSERT_FALSE(drawn) << "beyond the poles at row " << y;
                    continue;
                }
                double unitX = (originX + x + 0.5) / worldSize;
                // Longitude does repeat: -0.25 becomes 0.75 and 1.25 becomes 0.25.
                unitX -= std::floor(unitX);
                const double dbz = ImageryService::reflectivityAt(StandinLand::latitudeOf(unitY),
                                                                  StandinLand::longitudeOf(unitX), c.seconds);
                ASSERT_EQ(drawn, dbz >= 15.0) << "at " << x << ", " << y << ": " << dbz << " dBZ";
                raining += drawn ? 1 : 0;
            }
        }
    }
    // Blank frames would agree with a reflectivity that stays below 15, so the comparison needs
    // some rain to mean anything.
    EXPECT_GT(raining, 100) << "some showers fall in these frames";
}

} // namespace imagery_service_test
