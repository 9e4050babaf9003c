#include "platform/maps/BaseMapTileRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextEngine.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/GeometryClipper.h"
#include "platform/maps/GshhgData.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/PlaceNames.h"

namespace maps {

namespace {

// How far past the tile's edge geometry is kept, in pixels: the edges that
// clipping adds run there, out of sight even under a stroke.
constexpr double kTileClipMargin = 4;
// Points closer than this to the last one drawn add nothing visible.
constexpr double kTileMinimumStep = 0.35;
// Natural Earth draws the world and its continents faster than the
// shoreline bins (a zoom-6 tile in about two thirds of the time), and well
// enough; beyond this zoom its coasts are too coarse.
constexpr int kLastNaturalEarthZoom = 6;
// High resolution up to here, full resolution closer in.
constexpr int kLastHighResolutionZoom = 10;
// Internal borders (states, provinces) from here on.
constexpr int kFirstInternalBorderZoom = 7;

// How a river class is drawn: from which zoom, and how wide its water is on
// the ground (the line never gets thinner than `minimumPoints`); from
// `bandZoom` on it is always wide enough to show its water between two
// shores. Classes follow the data set: 0 are the outlines of rivers wide
// enough to be lakes in the shorelines (drawn there), 1 to 4 permanent
// rivers from major to minor, 5 to 7 intermittent ones, 8 to 10 canals.
struct RiverStyle {
    int firstZoom;
    double groundMeters;
    double minimumPoints;
    int bandZoom;
};

constexpr int kNever = 99;
constexpr std::array<RiverStyle, 11> kRiverStyles = {{
    {kNever, 0, 0, kNever},
    {6, 500, 1.0, 9},
    {8, 120, 0.8, 12},
    {9, 50, 0.7, kNever},
    {11, 20, 0.5, kNever},
    {10, 40, 0.6, kNever},
    {11, 20, 0.5, kNever},
    {12, 10, 0.5, kNever},
    {10, 30, 0.6, kNever},
    {11, 15, 0.5, kNever},
    {12, 10, 0.5, kNever},
}};
// A river at least this wide shows its water between two shore lines.
constexpr double kRiverBandPoints = 3;

struct TileFrame {
    MapRect rect;
    MapRect box;
    double pixelsPerMapPoint = 1;
    double scale = 1;
    int zoom = 0;
    long x = 0;
    long y = 0;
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

bool reachesInto(const GeoPath& path, const TileFrame& frame) {
    return path.bounds.intersects(frame.box) || frame.box.contains(path.bounds);
}

// The rings that reach into the tile, clipped to it, added to the path.
void appendRings(cairo_t* cr, const std::vector<GeoPath>& rings, const TileFrame& frame) {
    std::vector<MapPoint> clipped;
    for (const GeoPath& ring : rings) {
        if (!reachesInto(ring, frame)) {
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

// The lines that reach into the tile (those `wanted` says), clipped to it.
template <typename Wanted>
void appendLines(cairo_t* cr, const std::vector<GeoPath>& lines, const TileFrame& frame, Wanted wanted) {
    std::vector<std::vector<MapPoint>> pieces;
    for (const GeoPath& line : lines) {
        if (!wanted(line) || !reachesInto(line, frame)) {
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

void appendLines(cairo_t* cr, const std::vector<GeoPath>& lines, const TileFrame& frame) {
    appendLines(cr, lines, frame, [](const GeoPath&) { return true; });
}

void stroke(cairo_t* cr, const gfx::Color& color, double points, const TileFrame& frame) {
    setSourceColor(cr, color);
    cairo_set_line_width(cr, points * frame.scale);
    cairo_stroke(cr);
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

// ---- Natural Earth, at the lowest zooms -------------------------------------------------

void drawNaturalEarth(cairo_t* cr, const TileFrame& frame, bool overImage) {
    BaseMapData& data = BaseMapData::shared();
    const MapDetail detail = BaseMapData::detailForZoom(frame.zoom);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    appendRings(cr, data.land(detail).paths, frame);
    if (overImage) {
        stroke(cr, BaseMapStyle::hybridCoast(), BaseMapStyle::kCoastWidth, frame);
    } else {
        setSourceColor(cr, BaseMapStyle::land());
        cairo_fill_preserve(cr);
        stroke(cr, BaseMapStyle::coast(), BaseMapStyle::kCoastWidth, frame);
    }
    appendLines(cr, data.borders(detail).paths, frame);
    stroke(cr, overImage ? BaseMapStyle::hybridBorder() : BaseMapStyle::border(), BaseMapStyle::kBorderWidth,
           frame);
}

// ---- GSHHG, at beach scale ------------------------------------------------------------------

using Bins = std::vector<std::shared_ptr<const GshhgBinShapes>>;

// Land, lakes, islands in lakes and ponds, each level over the one before.
// A level is one path over all bins, so that bins meet without a seam.
void fillAreas(cairo_t* cr, const Bins& bins, const TileFrame& frame) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (size_t level = 0; level < 4; ++level) {
        for (const auto& bin : bins) {
            appendRings(cr, bin->areas[level], frame);
        }
        setSourceColor(cr, level % 2 == 0 ? BaseMapStyle::land() : BaseMapStyle::sea());
        cairo_fill(cr);
    }
}

double metersPerPoint(const TileFrame& frame) {
    const double latitude = coordinateForMapPoint(frame.rect.center()).latitude;
    return metersPerMapPointAtLatitude(latitude) * frame.rect.size.width / TileKey::kTilePoints;
}

// Wide rivers as water between two shore lines, narrow ones as lines. All
// shores go first, so that the water of rivers that meet runs together.
void drawRivers(cairo_t* cr, const Bins& bins, const TileFrame& frame) {
    const double perPoint = metersPerPoint(frame);
    std::array<double, kRiverStyles.size()> widths{};
    for (size_t level = 0; level < kRiverStyles.size(); ++level) {
        const RiverStyle& style = kRiverStyles[level];
        if (frame.zoom >= style.firstZoom) {
            const double least = frame.zoom >= style.bandZoom ? kRiverBandPoints : style.minimumPoints;
            widths[level] = std::max(least, style.groundMeters / perPoint);
        }
    }
    const auto appendClass = [&](size_t level) {
        for (const auto& bin : bins) {
            appendLines(cr, bin->rivers, frame, [&](const GeoPath& line) { return line.level == static_cast<int>(level); });
        }
    };
    for (size_t level = 0; level < widths.size(); ++level) {
        if (widths[level] >= kRiverBandPoints) {
            appendClass(level);
            stroke(cr, BaseMapStyle::coast(), widths[level] + 2 * BaseMapStyle::kCoastWidth, frame);
        }
    }
    for (size_t level = widths.size(); level-- > 0;) {
        if (widths[level] > 0) {
            appendClass(level);
            stroke(cr, widths[level] >= kRiverBandPoints ? BaseMapStyle::sea() : BaseMapStyle::riverLine(),
                   widths[level], frame);
        }
    }
}

void drawShoresAndBorders(cairo_t* cr, const Bins& bins, const TileFrame& frame, bool overImage) {
    for (const auto& bin : bins) {
        appendLines(cr, bin->shores, frame);
    }
    stroke(cr, overImage ? BaseMapStyle::hybridCoast() : BaseMapStyle::coast(), BaseMapStyle::kCoastWidth, frame);
    if (frame.zoom >= kFirstInternalBorderZoom) {
        for (const auto& bin : bins) {
            appendLines(cr, bin->borders, frame, [](const GeoPath& line) { return line.level == 2; });
        }
        const double dash[] = {3 * frame.scale, 2 * frame.scale};
        cairo_set_dash(cr, dash, 2, 0);
        stroke(cr, overImage ? BaseMapStyle::hybridBorder() : BaseMapStyle::internalBorder(),
               BaseMapStyle::kInternalBorderWidth, frame);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    for (const auto& bin : bins) {
        appendLines(cr, bin->borders, frame, [](const GeoPath& line) { return line.level == 1; });
    }
    stroke(cr, overImage ? BaseMapStyle::hybridBorder() : BaseMapStyle::border(), BaseMapStyle::kBorderWidth,
           frame);
}

std::optional<GshhgResolution> shorelineResolution(int zoom) {
    if (zoom <= kLastNaturalEarthZoom) {
        return std::nullopt;
    }
    const GshhgResolution wanted = zoom <= kLastHighResolutionZoom ? GshhgResolution::High : GshhgResolution::Full;
    GshhgData& data = GshhgData::shared();
    if (data.isAvailable(wanted)) {
        return wanted;
    }
    // One resolution stands in for the other rather than the coarse shapes.
    const GshhgResolution other = wanted == GshhgResolution::High ? GshhgResolution::Full : GshhgResolution::High;
    return data.isAvailable(other) ? std::optional(other) : std::nullopt;
}

// ---- place names -------------------------------------------------------------------------------

void drawNames(cairo_t* cr, const TileFrame& frame, bool overImage) {
    const auto labels = PlaceNames::shared().labelsInTile(frame.zoom, frame.x, frame.y);
    if (labels.empty()) {
        return;
    }
    PangoLayout* layout = pango_layout_new(gfx::TextEngine::context());
    PangoFontDescription* description = gfx::TextEngine::describe(PlaceNames::font());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const RankedPlace& label : labels) {
        // The name may be placed on the world's copy next door.
        MapPoint anchor = label.point;
        if (anchor.x - frame.rect.midX() > MapRect::kWorldWidth / 2) {
            anchor.x -= MapRect::kWorldWidth;
        } else if (frame.rect.midX() - anchor.x > MapRect::kWorldWidth / 2) {
            anchor.x += MapRect::kWorldWidth;
        }
        pango_layout_set_text(layout, label.name.data(), static_cast<int>(label.name.size()));
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = static_cast<double>(logical.width) / PANGO_SCALE;
        const double height = static_cast<double>(logical.height) / PANGO_SCALE;
        cairo_save(cr);
        cairo_translate(cr, (anchor.x - frame.rect.origin.x) * frame.pixelsPerMapPoint,
                        (anchor.y - frame.rect.origin.y) * frame.pixelsPerMapPoint);
        cairo_scale(cr, frame.scale, frame.scale);
        cairo_move_to(cr, -width / 2, -height / 2);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, PlaceNames::kHaloWidth);
        setSourceColor(cr, overImage ? BaseMapStyle::hybridPlaceNameHalo() : BaseMapStyle::placeNameHalo());
        cairo_stroke_preserve(cr);
        setSourceColor(cr, overImage ? BaseMapStyle::hybridPlaceName() : BaseMapStyle::placeName());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    g_object_unref(layout);
}

void drawMap(cairo_t* cr, const TileFrame& frame, bool overImage) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const auto resolution = shorelineResolution(frame.zoom);
    if (!resolution) {
        drawNaturalEarth(cr, frame, overImage);
    } else {
        const Bins bins = GshhgData::shared().binsMeeting(*resolution, frame.box);
        if (!overImage) {
            fillAreas(cr, bins, frame);
            drawRivers(cr, bins, frame);
        }
        drawShoresAndBorders(cr, bins, frame, overImage);
    }
    drawNames(cr, frame, overImage);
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
    frame.zoom = key.zoom;
    frame.x = key.x;
    frame.y = key.y;
    const double margin = kTileClipMargin / frame.pixelsPerMapPoint;
    frame.box = frame.rect.insetBy(-margin, -margin);

    const bool satellite = key.type != MapType::Standard;
    std::shared_ptr<gfx::Image> earth = satellite ? BaseMapData::shared().earthImage() : nullptr;
    if (earth) {
        drawEarth(surface, *earth, frame);
    } else {
        setSourceColor(cr, satellite ? BaseMapStyle::space() : BaseMapStyle::sea());
        cairo_paint(cr);
    }
    // The satellite map is the picture alone; without a picture every type
    // falls back to the drawn map.
    if (key.type != MapType::Satellite || !earth) {
        drawMap(cr, frame, earth != nullptr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = gfx::Image::adoptSurface(surface, key.scale);
    return image ? image
                 : gfx::Image::filled({TileKey::kTilePoints, TileKey::kTilePoints}, BaseMapStyle::sea(),
                                      key.scale);
}

} // namespace maps
