/*
 * Paints a view tree through cairo, each view before its subviews. The public calls lay the view
 * out and hand it to drawTree as the root, whose own transform is left out; drawTree then recurses
 * with each subview's transform, clip, alpha and shadow. A subview with a picture key goes to
 * drawKeptPicture first, which copies a stored bitmap or makes one by calling drawTree with that
 * view as root. Being root is what stops that call from asking for the kept picture again.
 */
#include "platform/ui/Renderer.h"

#include <cmath>

#include <cairo.h>

#include "platform/foundation/Device.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The two strengths multiply: a colour of alpha 0.5 at opacity 0.5 gives a shadow of alpha 0.25.
gfx::Shadow layerShadow(const Layer& layer) {
    const gfx::Color& color = layer.shadowColor();
    return gfx::Shadow{layer.shadowOffset(), layer.shadowRadius(),
                       color.withAlpha(color.alpha() * layer.shadowOpacity())};
}

// A shadow path casts its shadow without being drawn itself: the shape goes
// only into the shadow's mask.
void drawShadowOfPath(gfx::DrawingContext& context, const gfx::Path& path, const gfx::Shadow& shadow) {
    auto guard = context.savedState();
    context.setShadow(shadow);
    cairo_t* target = context.cairo();
    context.drawWithEffects([&](cairo_t* cr) {
        if (cr == target) {
            return;
        }
        cairo_new_path(cr);
        path.appendTo(cr);
        cairo_fill(cr);
    });
}

void drawBorder(gfx::DrawingContext& context, const View& view) {
    const Layer& layer = view.layer();
    const double width = layer.borderWidth();
    if (width <= 0 || layer.borderColor().alpha() <= 0) {
        return;
    }
    // A stroke straddles its path, so the path runs half a width inside the bounds: a border of 4
    // on a corner radius of 10 follows a path 2 in with radius 8, and its outer edge meets the
    // bounds.
    const gfx::Rect inset = view.bounds().insetBy(width / 2, width / 2);
    if (inset.isNull()) {
        return;
    }
    context.setStrokeColor(layer.borderColor());
    context.setLineWidth(width);
    context.stroke(gfx::Path::rectWithCornerRadius(inset, layer.cornerRadius() - width / 2));
}

// A view that does not clip may have subviews anywhere, and a shadow falls
// outside the frame.
bool mayReachBeyondFrame(const View& view) {
    return view.layer().hasShadow() || (!view.clipsToBounds() && !view.subviews().empty());
}

// Room around a kept picture for what strays a little past a frame: text
// shadows and the smoothed edges of turned images.
constexpr double kKeptPictureMargin = 2;

// Everything a view's subtree may paint, in the view's own coordinates.
gfx::Rect subtreeReach(const View& view) {
    gfx::Rect reach = view.bounds();
    if (!view.clipsToBounds()) {
        for (const auto& subview : view.subviews()) {
            if (subview->isHidden() || subview->alpha() < 0.01) {
                continue;
            }
            reach = reach.unionWith(subview->transformToSuperview().apply(subtreeReach(*subview)));
        }
    }
    const Layer& layer = view.layer();
    // Counts for a clipping view too, since drawTree casts shadows outside the view's clip. With
    // radius 3 and offset (0, 2), a reach of 0 to 100 in y grows to -4 to 108.
    if (layer.hasShadow()) {
        const double blur = 2 * layer.shadowRadius();
        reach = reach.unionWith(
            reach.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height).insetBy(-blur, -blur));
    }
    return reach;
}

} // namespace

Renderer::Renderer(double scale) : scale_(scale > 0 ? scale : fnd::Device::scale()) {}

std::shared_ptr<gfx::Image> Renderer::render(View& view) const {
    view.layoutIfNeeded();
    const gfx::Rect bounds = view.bounds();
    if (bounds.isEmpty()) {
        return nullptr;
    }
    gfx::ImageContext canvas(bounds.size, scale_);
    // Brings the bounds' corner to the canvas origin, so a view scrolled to y 300 shows its
    // content from 300 on at the top.
    canvas.context().translate(-bounds.minX(), -bounds.minY());
    drawTree(view, canvas.context(), true);
    return canvas.makeImage();
}

bool Renderer::writePng(View& view, const std::filesystem::path& path) const {
    const auto image = render(view);
    return image && image->writePng(path);
}

void Renderer::draw(View& view, gfx::DrawingContext& context) const {
    view.layoutIfNeeded();
    drawTree(view, context, true);
}

void Renderer::drawTree(View& view, gfx::DrawingContext& context, bool isRoot) const {
    if (view.isHidden() || view.alpha() < 0.01) {
        return;
    }
    // Comes before the concat below because drawKeptPicture works in the superview's space and
    // applies the view's transform itself.
    if (!isRoot && drawKeptPicture(view, context)) {
        return;
    }
    auto outer = context.savedState();
    if (!isRoot) {
        context.concat(view.transformToSuperview());
    }
    const Layer& layer = view.layer();
    const double alpha = view.alpha();
    const bool shadowed = layer.hasShadow();
    if (shadowed && layer.shadowPath()) {
        drawShadowOfPath(context, *layer.shadowPath(), layerShadow(layer));
    }
    // Group opacity and the shadow of whatever the view draws need the
    // subtree drawn apart first; a lone view can apply its alpha directly.
    const bool grouped = (alpha < 1 && !view.subviews().empty()) || (shadowed && !layer.shadowPath()) ||
                         layer.shouldRasterize();
    const double inherited = context.alpha();
    cairo_t* cr = context.cairo();
    if (grouped) {
        cairo_push_group(cr);
    }
    context.save();
    context.setShadow(std::nullopt);
    // Inside a group everything paints at full strength, as both alphas are applied once when the
    // group is put down; otherwise 0.5 within 0.5 paints at 0.25.
    context.setAlpha(grouped ? 1 : inherited * alpha);
    if (layer.masksToBounds()) {
        context.clipToPath(gfx::Path::rectWithCornerRadius(view.bounds(), layer.cornerRadius()));
    }
    view.draw(context);
    view.clearNeedsDisplay();
    const gfx::Rect clip = context.clipBoundingBox();
    // A copy, so that changes to the view's own list during drawing do not disturb the loop.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) {
        // A subview passed over here keeps its needs-display mark, since its drawTree never runs.
        if (!mayReachBeyondFrame(*subview) && !subview->frame().intersects(clip)) {
            continue;
        }
        drawTree(*subview, context, false);
    }
    view.drawOverSubviews(context);
    drawBorder(context, view);
    context.restore();
    if (grouped) {
        // Comes after the restore because cairo wants saves made inside a group undone before it
        // is popped. The caller owns the returned pattern, hence the destroy below.
        cairo_pattern_t* content = cairo_pop_group(cr);
        context.setAlpha(inherited);
        context.setShadow(shadowed && !layer.shadowPath() ? std::optional(layerShadow(layer)) : std::nullopt);
        context.drawWithEffects(
            [content](cairo_t* target) {
                cairo_set_source(target, content);
                cairo_paint(target);
            },
            alpha);
        cairo_pattern_destroy(content);
    }
}

bool Renderer::drawKeptPicture(View& view, gfx::DrawingContext& context) const {
    std::string key = view.pictureKey();
    if (key.empty()) {
        return false;
    }
    cairo_t* cr = context.cairo();
    cairo_matrix_t outer;
    cairo_get_matrix(cr, &outer);
    const gfx::AffineTransform place = view.transformToSuperview();
    cairo_matrix_t local;
    cairo_matrix_init(&local, place.a, place.b, place.c, place.d, place.tx, place.ty);
    cairo_matrix_t device;
    cairo_matrix_multiply(&device, &local, &outer);
    // Only an upright, evenly scaled placement can be copied pixel for pixel. A quarter turn
    // leaves xy and yx non-zero and goes back to ordinary drawing; the negated test also refuses a
    // NaN scale.
    const double scale = device.xx;
    if (device.xy != 0 || device.yx != 0 || !(scale > 0) || device.yy != scale) {
        return false;
    }
    View::KeptPicture* kept = view.keptPicture();
    // The needs-display mark is not consulted, so the key has to change with anything that alters
    // the picture, alpha and subviews included.
    if (!kept || kept->key != key || kept->scale != scale) {
        const gfx::Rect reach = subtreeReach(view).insetBy(-kKeptPictureMargin, -kKeptPictureMargin);
        auto fresh = std::make_unique<View::KeptPicture>();
        fresh->key = std::move(key);
        fresh->scale = scale;
        // Edges round outwards to whole pixels: a reach of -2 to 52.25 at scale 2 gives left -4,
        // right 105 and width 109.
        fresh->left = static_cast<int>(std::floor(reach.minX() * scale));
        fresh->top = static_cast<int>(std::floor(reach.minY() * scale));
        const int width = static_cast<int>(std::ceil(reach.maxX() * scale)) - fresh->left;
        const int height = static_cast<int>(std::ceil(reach.maxY() * scale)) - fresh->top;
        if (width <= 0 || height <= 0 || static_cast<long>(width) * height > 4096L * 4096L) {
            return false;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return false;
        }
        {
            cairo_t* pictureCairo = cairo_create(surface);
            // Set before the scale, so that left and top count as pixels rather than points.
            cairo_translate(pictureCairo, -fresh->left, -fresh->top);
            cairo_scale(pictureCairo, scale, scale);
            gfx::DrawingContext picture(pictureCairo, scale);
            // Drops only this function's reference; the drawing below relies on the context
            // holding its own.
            cairo_destroy(pictureCairo);
            drawTree(view, picture, true);
        }
        cairo_surface_flush(surface);
        fresh->image = gfx::Image::adoptSurface(surface, scale);
        if (!fresh->image) {
            return false;
        }
        view.setKeptPicture(std::move(fresh));
        kept = view.keptPicture();
    }
    // The view's origin on whole device pixels: the picture is then copied
    // pixel for pixel, with no filtering.
    const double x = std::round(device.x0) + kept->left;
    const double y = std::round(device.y0) + kept->top;
    const gfx::Image& image = *kept->image;
    const gfx::Rect area = place.apply(gfx::Rect(kept->left / scale, kept->top / scale,
                                                 image.pixelWidth() / scale, image.pixelHeight() / scale));
    // The view's alpha and shadow are already in the picture, so the alpha passed is 1.
    context.drawWithEffects(
        [&](cairo_t* target) {
            cairo_save(target);
            // x and y are device pixels, so the current transform must not apply to them as well.
            cairo_identity_matrix(target);
            cairo_set_source_surface(target, image.cairoSurface(), x, y);
            cairo_paint(target);
            cairo_restore(target);
        },
        1, area);
    view.clearNeedsDisplay();
    return true;
}

} // namespace ui
