/*
 * Draws each usable banner of the data table into a PNG at construction, then publishes the images
 * and answers requests for a banner with an image URL and a link. The constructor has to finish
 * before registerRoutes, which sets one ready reply per banner and keeps the server for later
 * URLs. getBannerAd picks a banner with bannerFor and builds its URL with imagePath, the same
 * function that placed the image, so the two agree.
 */
#include "tools/standin-server/AdService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/PngWriter.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr const char* kServiceName = "ad";
constexpr const char* kAdDataFile = "ads.json";

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// "#rrggbb"; grey when the text is not one.
Colour colourOf(const std::string& text) {
    // The length test keeps the three cuts below inside the text: "#1e90ff" is cut at 1, 3 and 5
    // into 1e, 90 and ff, which gives 30, 144 and 255.
    if (text.size() != 7 || text[0] != '#') {
        return {128, 128, 128};
    }
    auto channel = [&](std::size_t at) {
        return static_cast<double>(std::stoi(text.substr(at, 2), nullptr, 16));
    };
    // std::stoi throws when it can read no hex digit, as in "#zzzzzz"; the catch keeps such a
    // colour from stopping start-up.
    try {
        return {channel(1), channel(3), channel(5)};
    } catch (const std::exception&) {
        return {128, 128, 128};
    }
}

// Moves each channel from a towards b: a share of 0 gives a, 1 gives b, and 100 towards 200 at
// 0.35 gives 135.
Colour mixed(const Colour& a, const Colour& b, double share) {
    return {a.red + (b.red - a.red) * share, a.green + (b.green - a.green) * share,
            a.blue + (b.blue - a.blue) * share};
}

// A gradient sky with a sun and a rolling wave: enough to look like a banner
// and to tell the sponsors apart by colour.
std::string drawBanner(int width, int height, const Colour& from, const Colour& to, const Colour& accent) {
    std::vector<std::uint8_t> pixels;
    // Three bytes a pixel, row by row. The limit of 2048 in readSize keeps this int product in
    // range, as 2048 * 2048 * 3 is 12582912.
    pixels.reserve(static_cast<std::size_t>(width * height * 3));
    double sunX = height * 0.55;
    double sunY = height * 0.4;
    double sunRadius = height * 0.22;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column reaches the second colour exactly; std::max keeps an image one pixel
            // wide from dividing by zero.
            Colour pixel = mixed(from, to, static_cast<double>(x) / std::max(1, width - 1));
            // At a height of 45 the edge of the wave swings between rows 27 and 36, once every 40
            // columns.
            double waveTop = height * 0.7 + height * 0.1 * std::sin(x * 2.0 * std::numbers::pi / 40.0);
            if (y >= waveTop) {
                pixel = mixed(pixel, accent, 0.35);
            }
            if (std::hypot(x - sunX, y - sunY) <= sunRadius) {
                pixel = accent;
            }
            // The border comes last because it darkens whatever the gradient, wave and sun have
            // left in the pixel.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
                pixel = mixed(pixel, {0, 0, 0}, 0.5);
            }
            pixels.push_back(static_cast<std::uint8_t>(std::lround(pixel.red)));
            pixels.push_back(static_cast<std::uint8_t>(std::lround(pixel.green)));
            pixels.push_back(static_cast<std::uint8_t>(std::lround(pixel.blue)));
        }
    }
    // A failed encoding becomes an empty string, which makes the constructor leave the banner out.
    return PngWriter::rgb(width, height, pixels).value_or(std::string());
}

// "_320x45" gives 320 by 45; other sizes keep the defaults.
void readSize(const std::string& size, int& width, int& height) {
    auto cross = size.find('x');
    if (size.size() < 4 || size[0] != '_' || cross == std::string::npos) {
        return;
    }
    auto parsedWidth = QueryValues::integer(std::string_view(size).substr(1, cross - 1));
    auto parsedHeight = QueryValues::integer(std::string_view(size).substr(cross + 1));
    // Both numbers are taken or neither, so a size with one bad half does not mix with a default.
    if (parsedWidth && parsedHeight && *parsedWidth > 0 && *parsedHeight > 0 && *parsedWidth <= 2048 &&
        *parsedHeight <= 2048) {
        width = static_cast<int>(*parsedWidth);
        height = static_cast<int>(*parsedHeight);
    }
}

AdService::Banner bannerOf(const nlohmann::json& entry) {
    AdService::Banner banner;
    banner.name = fnd::textForKey(entry, "name");
    banner.size = fnd::textForKey(entry, "size", "_320x45");
    banner.sponsor = fnd::textForKey(entry, "sponsor");
    banner.href = fnd::textForKey(entry, "href");
    // Only the drawing size is read from the text; banner.size keeps its wording, since bannerFor
    // compares the whole string.
    readSize(banner.size, banner.width, banner.height);
    const nlohmann::json* colours = fnd::member(entry, "colors");
    Colour from{11, 61, 145};
    Colour to{30, 144, 255};
    // A list that is not exactly a pair leaves the two default blues, while a bad entry within a
    // pair turns grey.
    if (colours && colours->is_array() && colours->size() == 2) {
        from = colourOf(fnd::textValue((*colours)[0]).value_or(""));
        to = colourOf(fnd::textValue((*colours)[1]).value_or(""));
    }
    Colour accent = colourOf(fnd::textForKey(entry, "accent", "#ffffff"));
    banner.png = drawBanner(banner.width, banner.height, from, to, accent);
    return banner;
}

// The base address the client reached the server by, so that image URLs work
// whatever name or port it used.
std::string baseAddressFor(const Request& request, const Server* server) {
    std::string host = request.header("host");
    if (!host.empty()) {
        return "http://" + host + "/";
    }
    // The pointer is null until registerRoutes has stored the server, hence the plain loopback
    // address as a last resort.
    return server ? server->baseAddress() : std::string("http://127.0.0.1/");
}

} // namespace

AdService::AdService(const DataSet& data) {
    nlohmann::json table = data.load(kAdDataFile);
    const nlohmann::json* list = fnd::member(table, "banners");
    if (!list || !list->is_array()) {
        if (table.is_object()) {
            fnd::Log::error("standin: ads.json has no \"banners\" list; there are no banners");
        }
        return;
    }
    for (const auto& entry : *list) {
        Banner banner = bannerOf(entry);
        if (banner.name.empty() || banner.png.empty()) {
            fnd::Log::error("standin: a banner of ads.json has no name or cannot be drawn; it is left out");
            continue;
        }
        banners_.push_back(std::move(banner));
    }
}

AdService::~AdService() = default;

void AdService::registerRoutes(Server& server) {
    server_ = &server;
    server.setRoute(restPath(kServiceName, "getBannerAd"),
                    [this](const Request& request) { return getBannerAd(request); });
    // The name alone makes the path, so banners need different names to have images of their own.
    // Clients may keep an image for 86400 seconds, one day.
    for (const Banner& banner : banners_) {
        Reply image;
        image.body = banner.png;
        image.contentType = "image/png";
        image.headers.emplace_back("Cache-Control", "max-age=86400");
        server.setReply(imagePath(banner.name), std::move(image));
    }
}

std::string AdService::imagePath(const std::string& bannerName) {
    return "images/ads/" + bannerName + ".png";
}

const AdService::Banner* AdService::bannerFor(const std::string& what) const {
    std::vector<std::string> items = QueryValues::items(what);
    if (items.empty()) {
        return nullptr;
    }
    const std::string& size = items[0];
    const std::string sponsor = items.size() > 1 ? items[1] : std::string();
    // Remembers the first banner of this size without a sponsor while the search goes on, so a
    // sponsor's own banner wins wherever it stands in the list.
    const Banner* house = nullptr;
    for (const Banner& banner : banners_) {
        if (banner.size != size) {
            continue;
        }
        if (!sponsor.empty() && banner.sponsor == sponsor) {
            return &banner;
        }
        if (banner.sponsor.empty() && !house) {
            house = &banner;
        }
    }
    return house;
}

Reply AdService::getBannerAd(const Request& request) {
    const Banner* banner = bannerFor(request.queryValue("what"));
    if (!banner) {
        return Envelope::reply(Envelope::noData, "No banner");
    }
    std::string imageUrl = baseAddressFor(request, server_) + imagePath(banner->name);
    return Envelope::reply(Envelope::success, "OK",
                           {{"banner", {{"image_url", imageUrl}, {"href", banner->href}}}});
}

} // namespace standin
