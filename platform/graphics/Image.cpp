/*
 * Wraps a cairo image surface as a picture with a scale, the number of pixels per point, and
 * derives new pictures from it. Decoded, cropped and rescaled surfaces pass through adoptSurface,
 * which checks them and settles their pixel format and ownership. Resizing, rotating and tinting
 * draw this image on a fresh ImageContext and return its result, leaving the source untouched.
 * Sizes are in points unless a name says pixels, and failure is reported as a null pointer.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

#include <cairo.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCatalog.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageContext.h"

namespace gfx {

namespace {

double scaleFromFileName(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (stem.ends_with("@3x")) {
        return 3;
    }
    if (stem.ends_with("@2x")) {
        return 2;
    }
    return 1;
}

std::shared_ptr<Image> couldNotScale() {
    fnd::Log::warning("could not scale image");
    return nullptr;
}

// `image` scaled by `factor`, centred on a canvas of size `target`.
Rect centredPlacement(Size image, Size target, double factor) {
    const Size drawn = image.scaledBy(factor);
    // A 200x100 image at factor 1 on a 100x100 target starts at (-50, 0), so negative origins are
    // normal and the canvas edge cuts off the overhang.
    return Rect((target.width - drawn.width) / 2, (target.height - drawn.height) / 2, drawn.width,
                drawn.height);
}

// Consumes the caller's reference: the result is either the same surface or a new one that
// replaces it, so only the returned pointer may be used afterwards.
cairo_surface_t* asArgb32(cairo_surface_t* surface) {
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        return surface;
    }
    cairo_surface_t* converted = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(converted);
    // The new surface starts fully transparent, so cairo's default operator amounts to a copy; a
    // source without alpha comes out opaque.
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return converted;
}

} // namespace

namespace {

// Rings of fully transparent pixels around an ARGB32 picture, counted from
// the edge inwards up to `limit`.
int imageTransparentRings(cairo_surface_t* surface, int limit) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) {
        return 0;
    }
    // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so reading a whole
    // word works on either byte order.
    auto clear = [&](int x, int y) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof(pixel));
        return (pixel >> 24) == 0;
    };
    int rings = 0;
    // The size tests stop the rings at the middle. A clear picture 5 pixels wide and high has
    // rings 0, 1 and 2, the last a single pixel, and counts 3 if the limit allows.
    for (; rings < limit && 2 * rings < width && 2 * rings < height; ++rings) {
        const int right = width - 1 - rings;
        const int bottom = height - 1 - rings;
        for (int x = rings; x <= right; ++x) {
            if (!clear(x, rings) || !clear(x, bottom)) {
                return rings;
            }
        }
        for (int y = rings; y <= bottom; ++y) {
            if (!clear(rings, y) || !clear(right, y)) {
                return rings;
            }
        }
    }
    return rings;
}

} // namespace

// Takes over the caller's reference. The surface must already be ARGB32 and flushed, as
// adoptSurface arranges, because its pixels are read here to measure the border, once for the
// image's lifetime.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface), scale_(scale), transparentBorder_(imageTransparentRings(surface, kMeasuredBorder)) {}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

// Owns `surface` from the call on, even on failure, so callers must not destroy it themselves.
// Surfaces in an error state or not held in memory as images are released and give null.
std::shared_ptr<Image> Image::adoptSurface(cairo_surface_t* surface, double scale) {
    if (!surface) {
        return nullptr;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    surface = asArgb32(surface);
    // Pending drawing has to reach memory before the constructor reads the pixels directly.
    cairo_surface_flush(surface);
    // Zero, negative, infinite and NaN scales become 1, which keeps the divisions in size()
    // meaningful.
    const double usableScale = std::isfinite(scale) && scale > 0 ? scale : 1;
    return std::shared_ptr<Image>(new Image(surface, usableScale));
}

// A null surface from the decoder passes through adoptSurface as a null image.
std::shared_ptr<Image> Image::fromData(std::string_view bytes, double scale) {
    return adoptSurface(ImageCodec::decode(bytes), scale);
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path) {
    const auto bytes = fnd::AtomicFile::read(path);
    if (!bytes) {
        fnd::Log::warning("image: cannot read " + path.string());
        return nullptr;
    }
    return fromData(*bytes, scaleFromFileName(path));
}

std::shared_ptr<Image> Image::named(std::string_view name) {
    return ImageCatalog::named(name);
}

std::shared_ptr<Image> Image::filled(Size size, const Color& color, double scale) {
    ImageContext canvas(size, scale);
    canvas.context().setFillColor(color);
    canvas.context().fillRect(Rect(Point(), size));
    return canvas.makeImage();
}

// 200 pixels at scale 2 are 100 points; fractions are kept.
Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}
int Image::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}
int Image::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

// Coordinates are pixels, not points. Anything outside the picture reads as transparent.
Color Image::colorAtPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return Color::withRGB(0, 0, 0, 0);
    }
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    const unsigned alpha = pixel >> 24;
    if (alpha == 0) {
        return Color::withRGB(0, 0, 0, 0);
    }
    // Cairo stores colours premultiplied by alpha; this undoes it, rounding to nearest. Component
    // 64 at alpha 128 gives (16320 + 64) / 128 = 128. The early return above keeps alpha 0 from
    // dividing by zero.
    auto straight = [alpha](unsigned component) {
        return static_cast<int>((component * 255 + alpha / 2) / alpha);
    };
    return Color::withRGB255(straight((pixel >> 16) & 0xff), straight((pixel >> 8) & 0xff),
                             straight(pixel & 0xff), alpha / 255.0);
}

std::string Image::pngData() const {
    return ImageCodec::encodePng(surface_);
}

bool Image::writePng(const std::filesystem::path& path) const {
    const std::string bytes = pngData();
    // An empty encoding counts as failure and leaves the file unwritten.
    return !bytes.empty() && fnd::AtomicFile::write(path, bytes);
}

std::shared_ptr<Image> Image::withScale(double scale) const {
    // The extra reference is the one adoptSurface consumes. An ARGB32 surface is then shared by
    // both images without copying pixels.
    return adoptSurface(cairo_surface_reference(surface_), scale);
}

std::shared_ptr<Image> Image::drawnOnCanvas(Size canvasSize, const Rect& placement) const {
    // The canvas takes this image's scale, so sizes in points mean the same on both.
    ImageContext canvas(canvasSize, scale_);
    canvas.context().drawImage(*this, placement);
    auto image = canvas.makeImage();
    return image ? image : couldNotScale();
}

std::shared_ptr<Image> Image::scaledToSize(Size target) const {
    if (target.isEmpty()) {
        return couldNotScale();
    }
    return drawnOnCanvas(target, Rect(Point(), target));
}

std::shared_ptr<Image> Image::scaledProportionallyToSize(Size target) const {
    if (target.isEmpty() || size().isEmpty()) {
        return couldNotScale();
    }
    // The smaller ratio makes the whole image fit: 200x100 into 100x100 uses 0.5 and is drawn
    // 100x50, leaving bands of 25 points above and below.
    const double factor = std::min(target.width / size().width, target.height / size().height);
    return drawnOnCanvas(target, centredPlacement(size(), target, factor));
}

std::shared_ptr<Image> Image::scaledProportionallyToMinimumSize(Size target) const {
    if (target.isEmpty() || size().isEmpty()) {
        return couldNotScale();
    }
    // The larger ratio covers the target instead: 200x100 into 100x100 uses 1, and 50 points are
    // lost on each side.
    const double factor = std::max(target.width / size().width, target.height / size().height);
    return drawnOnCanvas(target, centredPlacement(size(), target, factor));
}

std::shared_ptr<Image> Image::croppedToPixelRect(const Rect& rect) const {
    // Limits the request to pixels that exist; a rectangle wholly outside the image gives null.
    const Rect area = rect.integral().intersection(Rect(0, 0, pixelWidth(), pixelHeight()));
    if (area.isEmpty()) {
        return nullptr;
    }
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(area.width()),
                                                       static_cast<int>(area.height()));
    cairo_t* cr = cairo_create(part);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The negative offset brings the area's corner to the origin: for an area at (10, 20), source
    // pixel (10, 20) lands on (0, 0).
    cairo_set_source_surface(cr, surface_, -area.minX(), -area.minY());
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(part, scale_);
}

std::shared_ptr<Image> Image::transformed(const AffineTransform& transform, double scale) const {
    // Only the size of these bounds is used below: 100x50 turned by 90 degrees needs a 50x100
    // canvas.
    const Rect bounds = transform.apply(Rect(Point(), size()));
    if (!transform.inverted() || bounds.isEmpty()) {
        return nullptr;
    }
    ImageContext canvas(bounds.size, scale > 0 ? scale : scale_);
    DrawingContext& context = canvas.context();
    // Cairo applies the latest transform first, so the image, drawn centred on the origin, is
    // transformed about its middle and then moved to the canvas centre. Swapping the two calls
    // would transform the offset too.
    context.translate(bounds.width() / 2, bounds.height() / 2);
    context.concat(transform);
    context.drawImage(*this, Rect(-size().width / 2, -size().height / 2, size().width, size().height));
    return canvas.makeImage();
}

std::shared_ptr<Image> Image::rotatedByDegrees(double degrees, double scale) const {
    return transformed(AffineTransform::rotation(degrees * std::numbers::pi / 180), scale);
}

std::shared_ptr<Image> Image::tinted(const Color& color, bool overlay, double scale) const {
    ImageContext canvas(size(), scale > 0 ? scale : scale_);
    DrawingContext& context = canvas.context();
    // Over transparent pixels this mode leaves the source as it is, so the colour mixes only with
    // a picture already drawn beneath it.
    context.setBlendMode(BlendMode::Overlay);
    if (overlay) {
        context.drawImage(*this, Point());
    }
    // The colour is painted through the image's own alpha, so only its shape takes it.
    const Size pointSize = size();
    context.drawWithEffects([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
        // The mask is measured in pixels while the context works in points: 100 points over 200
        // pixels scales by 0.5. The surrounding save and restore keep this scaling inside the
        // callback.
        cairo_scale(cr, pointSize.width / pixelWidth(), pointSize.height / pixelHeight());
        cairo_mask_surface(cr, surface_, 0, 0);
        cairo_restore(cr);
    });
    return canvas.makeImage();
}

} // namespace gfx
