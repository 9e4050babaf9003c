/*
 * Answers the forecast-map route with a picture of one flat colour. The handler passes the names
 * of the size parameters to placeholderPng, which reads and limits both sides, fills an RGB buffer
 * and has PngWriter encode it. No state is kept between requests.
 */
#include "tools/standin-server/PlaceholderImageService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/PngWriter.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"

namespace standin {

void PlaceholderImageService::registerRoutes(Server& server) {
    setRouteUnlessServed(server, restPath("map", "getForecastMap"),
                         [](const Request& request) { return placeholderPng(request, "width", "height"); });
}

Reply PlaceholderImageService::placeholderPng(const Request& request, const std::string& widthKey,
                                              const std::string& heightKey) {
    auto side = [&request](const std::string& key, int fallback) {
        // The fraction is dropped before the limits apply: 99.9 gives 99, 0 gives 1 and 5000 gives
        // 2048. The upper limit also bounds the buffer below, at most 2048 * 2048 * 3 = 12582912
        // bytes.
        const auto value = QueryValues::number(request, key);
        return value ? std::clamp(static_cast<int>(*value), 1, kLargestSide) : fallback;
    };
    const int width = side(widthKey, 320);
    const int height = side(heightKey, 240);
    // A pale blue-grey, the colour of an empty chart.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Steps one pixel, three bytes, at a time; the size is a multiple of 3, so i + 2 stays inside.
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 0xd8;
        pixels[i + 1] = 0xe2;
        pixels[i + 2] = 0xea;
    }
    auto png = PngWriter::rgb(width, height, pixels);
    if (!png) {
        return Envelope::reply(Envelope::internalError, "The picture could not be made", {}, 500);
    }
    Reply reply;
    reply.body = std::move(*png);
    reply.contentType = "image/png";
    return reply;
}

} // namespace standin
