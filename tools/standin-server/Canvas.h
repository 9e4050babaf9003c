#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// A colour with straight alpha, every channel from 0 to 1.
struct Rgba {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    // The server's colour texts: "0xRRGGBB", or "0xAARRGGBB" with the alpha
    // first ("0x00ffffff" is transparent white); "#" or no prefix are taken
    // too. None for anything else.
    static std::optional<Rgba> fromHex(std::string_view text);
    static Rgba fromBytes(int red, int green, int blue, double alpha = 1.0);
    Rgba withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
    // Perceived brightness, 0 to 1.
    double luminance() const { return 0.299 * red + 0.587 * green + 0.114 * blue; }

    bool operator==(const Rgba&) const = default;
};

struct CanvasPoint {
    double x = 0.0;
    double y = 0.0;
};

// A wind arrow `length` points long centred on `centre`, pointing towards
// `degrees` (0 up, clockwise).
struct CanvasArrow {
    CanvasPoint centre;
    double length = 0.0;
    double degrees = 0.0;
};

enum class TextAlign { left, centre, right };

// An off-screen picture for the images the stand-in serves (graphs, gauges,
// map tiles), drawn with cairo and Pango. Coordinates are in points, with the
// origin at the top left; a point is `scale` pixels wide. The canvas starts
// fully transparent.
//
// One canvas belongs to one thread at a time; any number of threads may draw
// their own canvases at once.
class Canvas {
public:
    // Large enough for a 36-hour graph on a 3x screen.
    static constexpr long long kMaximumPixels = 40LL * 1024 * 1024;

    // A canvas whose size is 0 or less, or has more than kMaximumPixels
    // pixels, is not valid: drawing on it does nothing.
    Canvas(int pixelWidth, int pixelHeight, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool isValid() const;
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double scale() const { return scale_; }
    // In points.
    double width() const { return pixelWidth_ / scale_; }
    double height() const { return pixelHeight_ / scale_; }

    // Replaces every pixel, transparency included.
    void fill(const Rgba& colour);
    // Over what is there, or, with `replace`, instead of it (cheaper, and
    // the way to put a translucent colour on a canvas part).
    void fillRect(double x, double y, double width, double height, const Rgba& colour, bool replace = false);
    // Separate segments in one stroke (grid lines, tick marks), pairs of points.
    void strokeSegments(const std::vector<CanvasPoint>& ends, double lineWidth, const Rgba& colour);
    // A dash of 0 draws a solid line.
    void strokePolyline(const std::vector<CanvasPoint>& points, double lineWidth, const Rgba& colour,
                        double dash = 0.0);
    // Areas get coarser antialiasing than lines (none at all from scale 2
    // on, where a step is half a point): they are soft shades under the
    // lines, and the largest cost of a picture.
    void fillPolygon(const std::vector<CanvasPoint>& points, const Rgba& colour);
    void fillCircle(CanvasPoint centre, double radius, const Rgba& colour);
    void strokeCircle(CanvasPoint centre, double radius, double lineWidth, const Rgba& colour);
    void fillArrow(const CanvasArrow& arrow, const Rgba& colour);
    // Many arrows of one colour in one fill.
    void fillArrows(const std::vector<CanvasArrow>& arrows, const Rgba& colour);
    // A crisp dashed line of `dash` points on and off, as separate segments.
    void strokeDashedSegment(CanvasPoint from, CanvasPoint to, double lineWidth, const Rgba& colour,
                             double dash);

    // One line of text `size` points high, placed by `align` against
    // `anchor.x` and centred vertically on `anchor.y`. Returns its width.
    double drawText(std::string_view text, CanvasPoint anchor, double size, const Rgba& colour,
                    TextAlign align = TextAlign::left, bool bold = false);
    double textWidth(std::string_view text, double size, bool bold = false);

    // The picture as PNG bytes (RGB when nothing is transparent, else RGBA);
    // empty when the canvas is not valid or encoding fails.
    std::string png() const;
    // The colour of one pixel, straight alpha; transparent outside.
    Rgba pixel(int x, int y) const;

    // The pixels as cairo keeps them (32 bits per pixel, premultiplied alpha
    // in the high byte, native byte order), for code that draws on the same
    // pixels with cairo itself, such as a benchmark's baseline.
    unsigned char* pixelData();
    int stride() const;

private:
    struct Impl;

    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
