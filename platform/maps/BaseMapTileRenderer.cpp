#include "platform/maps/BaseMapTileRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <cairo.h>

#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/GeometryClipper.h"
#include "platform/maps/MapGeometry.h"

namespace maps {

namespace {

// How far past the tile's edge geometry is kept, in pixels: the edges that
// clipping adds run there, out of sight even under a stroke.
constexpr double kTileClipMargin = 4;
// Points closer than this to the last one drawn add nothing visible.
constexpr double kTileMinimumStep = 0.35;

struct TileFrame {
    MapRect rect;
    MapRect box;
    double pixelsPerMapPoint = 1;
    double scale = 1;
};

void setSourceColor(cairo_t* cr, const gfx::Color& color) {
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
}

void appendPoints(cairo_t* cr, const std::vector<MapPoint>& points, const TileFrame& frame, bool close) {
    const double k = frame.pixelsPerMapPoint;
    const double ox = frame.rect.origin.x;
    const double oy = frame.rect.origin.y;
    double lastX = (points[0].x - ox) * k;
    double lastY = (points[0].y - oy) * k;
    cairo_move_to(cr, lastX, lastY);
    const size_t last = points.size() - 1;
    for (size_t i = 1; i <= last; ++i) {
        const double x = (points[i].x - ox) * k;
        const double y = (points[i].y - oy) * k;
        if (i != last && std::abs(x - lastX) < kTileMinimumStep && std::abs(y - lastY) < kTileMinimumStep) {
            continue;
        }
        cairo_line_to(cr, x, y);
        lastX = x;
        lastY = y;
    }
    if (close) {
        cairo_close_path(cr);
    }
}

// The land rings that reach into the tile, clipped to it, as one path.
void appendLand(cairo_t* cr, const GeoLayer& land, const TileFrame& frame) {
    std::vector<MapPoint> clipped;
    for (const GeoPath& ring : land.paths) {
        if (!ring.bounds.intersects(frame.box) && !frame.box.contains(ring.bounds)) {
            continue;
        }
        if (frame.box.contains(ring.bounds)) {
            appendPoints(cr, ring.points, frame, true);
            continue;
        }
        GeometryClipper::clipRing(ring.points, frame.box, clipped);
        if (!clipped.empty()) {
            appendPoints(cr, clipped, frame, true);
        }
    }
}

void appendLines(cairo_t* cr, const GeoLayer& lines, const TileFrame& frame) {
    std::vector<std::vector<MapPoint>> pieces;
    for (const GeoPath& line : lines.paths) {
        if (!line.bounds.intersects(frame.box) && !frame.box.contains(line.bounds)) {
            continue;
        }
        if (frame.box.contains(line.bounds)) {
            appendPoints(cr, line.points, frame, false);
            continue;
        }
        pieces.clear();
        GeometryClipper::clipPolyline(line.points, frame.box, pieces);
        for (const auto& piece : pieces) {
            appendPoints(cr, piece, frame, false);
        }
    }
}

// Bilinear samples of the plate carrée image at each pixel's latitude and
// longitude.
void drawEarth(cairo_surface_t* target, const gfx::Image& earth, const TileFrame& frame) {
    cairo_surface_t* source = earth.cairoSurface();
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const int sourceWidth = cairo_image_surface_get_width(source);
    const int sourceHeight = cairo_image_surface_get_height(source);
    const int sourceStride = cairo_image_surface_get_stride(source);
    const unsigned char* sourceData = cairo_image_surface_get_data(source);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    if (!sourceData || !data || sourceWidth < 2 || sourceHeight < 2) {
        return;
    }
    std::vector<int> x0(static_cast<size_t>(width));
    std::vector<int> x1(static_cast<size_t>(width));
    std::vector<double> fx(static_cast<size_t>(width));
    for (int px = 0; px < width; ++px) {
        const double mapX = frame.rect.origin.x + (px + 0.5) / frame.pixelsPerMapPoint;
        double sx = mapX / MapRect::kWorldWidth * sourceWidth - 0.5;
        sx = std::fmod(sx, sourceWidth);
        if (sx < 0) {
            sx += sourceWidth;
        }
        const int left = static_cast<int>(std::floor(sx));
        x0[static_cast<size_t>(px)] = left % sourceWidth;
        x1[static_cast<size_t>(px)] = (left + 1) % sourceWidth;
        fx[static_cast<size_t>(px)] = sx - left;
    }
    for (int py = 0; py < height; ++py) {
        const double mapY = frame.rect.origin.y + (py + 0.5) / frame.pixelsPerMapPoint;
        const double latitude = coordinateForMapPoint({0, mapY}).latitude;
        const double sy = std::clamp((90.0 - latitude) / 180.0 * sourceHeight - 0.5, 0.0, sourceHeight - 1.0);
        const int top = std::min(static_cast<int>(sy), sourceHeight - 2);
        const double fy = sy - top;
        const auto* row0 =
            reinterpret_cast<const uint32_t*>(sourceData + static_cast<ptrdiff_t>(top) * sourceStride);
        const auto* row1 =
            reinterpret_cast<const uint32_t*>(sourceData + static_cast<ptrdiff_t>(top + 1) * sourceStride);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(py) * stride);
        for (int px = 0; px < width; ++px) {
            const size_t i = static_cast<size_t>(px);
            const uint32_t a = row0[x0[i]], b = row0[x1[i]], c = row1[x0[i]], d = row1[x1[i]];
            const double wx = fx[i];
            uint32_t pixel = 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double top2 = ((a >> shift) & 0xff) * (1 - wx) + ((b >> shift) & 0xff) * wx;
                const double bottom2 = ((c >> shift) & 0xff) * (1 - wx) + ((d >> shift) & 0xff) * wx;
                const double value = top2 * (1 - fy) + bottom2 * fy;
                pixel |= static_cast<uint32_t>(std::lround(value)) << shift;
            }
            out[px] = pixel;
        }
    }
    cairo_surface_mark_dirty(target);
}

} // namespace

std::shared_ptr<gfx::Image> BaseMapTileRenderer::render(const TileKey& requested) {
    const TileKey key = requested.wrapped();
    const int pixels = key.pixelSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);

    TileFrame frame;
    frame.rect = key.mapRect();
    frame.pixelsPerMapPoint = pixels / frame.rect.size.width;
    frame.scale = key.scale;
    const double margin = kTileClipMargin / frame.pixelsPerMapPoint;
    frame.box = frame.rect.insetBy(-margin, -margin);

    BaseMapData& data = BaseMapData::shared();
    const MapDetail detail = BaseMapData::detailForZoom(key.zoom);
    const bool satellite = key.type != MapType::Standard;
    std::shared_ptr<gfx::Image> earth = satellite ? data.earthImage() : nullptr;

    if (earth) {
        drawEarth(surface, *earth, frame);
    } else {
        setSourceColor(cr, satellite ? BaseMapStyle::space() : BaseMapStyle::sea());
        cairo_paint(cr);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (key.type != MapType::Satellite || !earth) {
        appendLand(cr, data.land(detail), frame);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (!satellite || !earth) {
            setSourceColor(cr, BaseMapStyle::land());
            cairo_fill_preserve(cr);
            setSourceColor(cr, BaseMapStyle::coast());
        } else {
            setSourceColor(cr, BaseMapStyle::hybridCoast());
        }
        cairo_set_line_width(cr, BaseMapStyle::kCoastWidth * key.scale);
        cairo_stroke(cr);

        appendLines(cr, data.borders(detail), frame);
        setSourceColor(cr, satellite && earth ? BaseMapStyle::hybridBorder() : BaseMapStyle::border());
        cairo_set_line_width(cr, BaseMapStyle::kBorderWidth * key.scale);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = gfx::Image::adoptSurface(surface, key.scale);
    return image ? image
                 : gfx::Image::filled({TileKey::kTilePoints, TileKey::kTilePoints}, BaseMapStyle::sea(),
                                      key.scale);
}

} // namespace maps
