#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// A bitmap that never changes once made: its pixels live in a cairo ARGB32
// surface (premultiplied alpha) that the image owns. Its size is in points,
// its pixel size divided by its scale, so that an image made for a screen of
// scale 2 shows at the same size as its scale-1 sibling.
//
// Images are shared as std::shared_ptr<Image>; operations that change
// something return a new image. An image may be drawn from several threads.
class Image {
public:
    // PNG, JPEG (baseline and progressive) or GIF (its first frame).
    // Anything else, and truncated or corrupt data, gives null.
    static std::shared_ptr<Image> fromData(std::string_view bytes, double scale = 1);
    // The file's bytes; a "@2x"/"@3x" before the extension sets the scale.
    static std::shared_ptr<Image> fromFile(const std::filesystem::path& path);
    // An application resource by name, at the screen's scale (see ImageCatalog).
    static std::shared_ptr<Image> named(std::string_view name);
    // A plain image of one colour, for placeholders and tests.
    static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 1);
    // Takes over one reference to an ARGB32 image surface; null on a bad surface.
    static std::shared_ptr<Image> adoptSurface(cairo_surface_t* surface, double scale);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The pixel's colour with straight (un-premultiplied) alpha, as an RGB
    // colour; transparent black outside the image.
    Color colorAtPixel(int x, int y) const;

    // PNG bytes of the pixels (the scale is not recorded); empty on failure.
    std::string pngData() const;
    // Writes pngData() atomically; false on failure.
    bool writePng(const std::filesystem::path& path) const;

    // The same pixels shown at another scale.
    std::shared_ptr<Image> withScale(double scale) const;
    // Stretched to `size` points, aspect not kept, same scale.
    std::shared_ptr<Image> scaledToSize(Size size) const;
    // Fitted inside `size`, centred, in a canvas of that size.
    std::shared_ptr<Image> scaledProportionallyToSize(Size size) const;
    // Filling `size`, centred, the overflow cropped.
    std::shared_ptr<Image> scaledProportionallyToMinimumSize(Size size) const;
    // The part inside `rect`, given in pixels; null when nothing is left.
    std::shared_ptr<Image> croppedToPixelRect(const Rect& rect) const;
    // Drawn under `transform` about its centre into a canvas as large as the
    // transformed bounding box, at `scale` (0: the image's own scale).
    std::shared_ptr<Image> transformed(const AffineTransform& transform, double scale = 0) const;
    std::shared_ptr<Image> rotatedByDegrees(double degrees, double scale = 0) const;
    // The image's shape filled with `color`. With `overlay`, the colour is
    // blended over the image's own pixels with the overlay blend mode instead.
    std::shared_ptr<Image> tinted(const Color& color, bool overlay = false, double scale = 0) const;

    // For drawing code: the image's surface, owned by the image.
    cairo_surface_t* cairoSurface() const { return surface_; }
    // How many rings of fully transparent pixels surround the picture, up to
    // kMeasuredBorder: drawing code may leave the edge handling out when
    // there are enough.
    int transparentBorder() const { return transparentBorder_; }
    static constexpr int kMeasuredBorder = 4;

private:
    Image(cairo_surface_t* surface, double scale);

    // This image drawn at `placement` on a clear canvas of `canvasSize`
    // points at the image's scale; null (and a warning) when that fails.
    std::shared_ptr<Image> drawnOnCanvas(Size canvasSize, const Rect& placement) const;

    cairo_surface_t* surface_;
    double scale_;
    int transparentBorder_ = 0;
};

} // namespace gfx
