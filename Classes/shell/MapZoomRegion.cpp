/*
 * Projects a centre to Mercator pixels, widens it to the screen's size at the wanted zoom, and
 * projects the edges back to get the spans in degrees. A second pair of functions turns a region
 * into bytes and back. Both directions have to keep the same field order and byte order, or stored
 * regions would be misread.
 */
#include "Classes/shell/MapZoomRegion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The offset is the pixel of longitude 0 and latitude 0. The radius is the offset divided by pi,
// so longitude -180 falls on pixel 0 and 180 on twice the offset.
constexpr double kZoomRegionPixelOffset = 268435456.0;
constexpr double kZoomRegionPixelRadius = 85445659.44705395;
constexpr std::size_t kZoomRegionByteCount = 32;

// std::round rounds halves away from zero.
double zoomRegionPixelX(double longitude) {
    return std::round(kZoomRegionPixelOffset + kZoomRegionPixelRadius * longitude * std::numbers::pi / 180.0);
}

double zoomRegionPixelY(double latitude) {
    const float s = std::sin(static_cast<float>(latitude * std::numbers::pi / 180.0));
    const float logarithm = std::log((1.0f + s) / (1.0f - s));
    return std::round(kZoomRegionPixelOffset - kZoomRegionPixelRadius * static_cast<double>(logarithm) / 2);
}

double zoomRegionLongitude(double x) {
    return (std::round(x) - kZoomRegionPixelOffset) / kZoomRegionPixelRadius * 180.0 / std::numbers::pi;
}

double zoomRegionLatitude(double y) {
    return (std::numbers::pi / 2 -
            2 * std::atan(std::exp((std::round(y) - kZoomRegionPixelOffset) / kZoomRegionPixelRadius))) *
           180.0 / std::numbers::pi;
}

// Shifting makes the result independent of the machine's byte order: 1.0 gives six zero bytes,
// then f0 and 3f.
void appendLittleEndian(std::string& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xff));
    }
}

// Needs at least 8 bytes. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended over the bits already gathered.
double readLittleEndian(std::string_view bytes) {
    std::uint64_t bits = 0;
    for (int index = 7; index >= 0; --index) {
        bits = (bits << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(index)]);
    }
    return std::bit_cast<double>(bits);
}

} // namespace

maps::CoordinateRegion MapZoomRegion::regionForCenter(const maps::Coordinate& center, unsigned zoomLevel,
                                                      gfx::Size screen) {
    const double centerX = zoomRegionPixelX(center.longitude);
    const double centerY = zoomRegionPixelY(center.latitude);
    // Each zoom level below 20 doubles the pixels covered: at zoom 18 the scale is 4, so a screen
    // 320 wide spans 1280 pixels.
    const double scale = std::exp2(20.0 - static_cast<double>(zoomLevel));
    const double width = scale * screen.width;
    const double height = scale * screen.height;
    const double left = centerX - width / 2;
    const double top = centerY - height / 2;
    maps::CoordinateRegion region;
    region.center = center;
    region.span.longitudeDelta = zoomRegionLongitude(left + width) - zoomRegionLongitude(left);
    // Pixel y grows southwards, so the bottom edge has the smaller latitude; the minus sign makes
    // the span positive.
    region.span.latitudeDelta = -(zoomRegionLatitude(top + height) - zoomRegionLatitude(top));
    return region;
}

std::string MapZoomRegion::bytes(const maps::CoordinateRegion& region) {
    std::string out;
    out.reserve(kZoomRegionByteCount);
    appendLittleEndian(out, region.center.latitude);
    appendLittleEndian(out, region.center.longitude);
    appendLittleEndian(out, region.span.latitudeDelta);
    appendLittleEndian(out, region.span.longitudeDelta);
    return out;
}

std::optional<maps::CoordinateRegion> MapZoomRegion::fromBytes(std::string_view bytes) {
    if (bytes.size() != kZoomRegionByteCount) {
        return std::nullopt;
    }
    maps::CoordinateRegion region;
    region.center.latitude = readLittleEndian(bytes.substr(0, 8));
    region.center.longitude = readLittleEndian(bytes.substr(8, 8));
    region.span.latitudeDelta = readLittleEndian(bytes.substr(16, 8));
    region.span.longitudeDelta = readLittleEndian(bytes.substr(24, 8));
    return region;
}
