/*
 * Answers a wind pin request by checking the query, drawing the bubble, arrow and speed on a
 * Canvas, and returning the picture as PNG bytes. Input is refused with a plain text 400 before a
 * canvas exists. The service keeps no state between requests, and the shapes are laid out in
 * points whatever the screen scale.
 */
#include "tools/standin-server/OnsiteBubbleService.h"

#include <cmath>

#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr std::int64_t kBubbleFastestWind = 999;
constexpr double kBubbleTailHeight = 8;

Reply bubbleRefusal(const std::string& message) {
    Reply reply;
    reply.status = 400;
    reply.contentType = "text/plain";
    reply.body = message;
    return reply;
}

// The bubble's body, its corners cut, with the tail at the bottom centre.
std::vector<CanvasPoint> bubbleOutline(double width, double height) {
    // For the 50 by 40 bubble, bottom is 32 and mid is 25, so the tail runs from x 30 to its tip
    // at (25, 39) and back to x 20.
    const double bottom = height - kBubbleTailHeight;
    const double cut = 5;
    const double mid = width / 2;
    return {{cut, 1},
            {width - cut, 1},
            {width - 1, cut},
            {width - 1, bottom - cut},
            {width - cut, bottom},
            {mid + 5, bottom},
            {mid, height - 1},
            {mid - 5, bottom},
            {cut, bottom},
            {1, bottom - cut},
            {1, cut}};
}

} // namespace

void OnsiteBubbleService::registerRoutes(Server& server) {
    server.setRoute(kPath, [this](const Request& request) { return bubble(request); });
}

Reply OnsiteBubbleService::bubble(const Request& request) {
    const auto speed = QueryValues::integer(request, "s");
    const auto direction = QueryValues::integer(request, "d");
    if (!speed || !direction || *speed < 0 || *speed > kBubbleFastestWind) {
        return bubbleRefusal("s (0 to 999) and d (degrees) are needed");
    }
    // An absent "sc" means 1, but one that is present and unreadable becomes 0, which the range
    // check below refuses.
    const std::int64_t scale = request.hasQuery("sc") ? QueryValues::integer(request, "sc").value_or(0) : 1;
    if (scale < 1 || scale > 3) {
        return bubbleRefusal("sc is 1, 2 or 3");
    }

    Canvas canvas(kWidth * static_cast<int>(scale), kHeight * static_cast<int>(scale),
                  static_cast<double>(scale));
    const auto outline = bubbleOutline(kWidth, kHeight);
    canvas.fillPolygon(outline, Rgba::fromBytes(255, 255, 255, 0.95));
    // The outline doesn't repeat its first corner, so the stroke needs it appended to draw the
    // last edge.
    auto closed = outline;
    closed.push_back(outline.front());
    canvas.strokePolyline(closed, 1.5, Rgba::fromBytes(30, 70, 140));

    const double bodyMiddle = (kHeight - kBubbleTailHeight) / 2;
    // The arrow flies with the wind, away from where it comes from.
    const double heading = std::fmod(static_cast<double>(*direction) + 180.0, 360.0);
    // A wind from 270 degrees gives (270 + 180) mod 360 = 90, an arrow pointing east.
    canvas.fillArrow({{13, bodyMiddle}, 18, heading}, Rgba::fromBytes(30, 70, 140));
    canvas.drawText(std::to_string(*speed), {36, bodyMiddle}, 15, Rgba::fromBytes(20, 20, 20),
                    TextAlign::centre, true);

    Reply reply;
    reply.contentType = "image/png";
    reply.body = canvas.png();
    return reply;
}

} // namespace standin
