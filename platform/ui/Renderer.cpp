#include "platform/ui/Renderer.h"

#include <cairo.h>

#include "platform/foundation/Device.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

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

} // namespace

Renderer::Renderer(double scale) : scale_(scale > 0 ? scale : fnd::Device::scale()) {}

std::shared_ptr<gfx::Image> Renderer::render(View& view) const {
    view.layoutIfNeeded();
    const gfx::Rect bounds = view.bounds();
    if (bounds.isEmpty()) {
        return nullptr;
    }
    gfx::ImageContext canvas(bounds.size, scale_);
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
    context.setAlpha(grouped ? 1 : inherited * alpha);
    if (layer.masksToBounds()) {
        context.clipToPath(gfx::Path::rectWithCornerRadius(view.bounds(), layer.cornerRadius()));
    }
    view.draw(context);
    view.clearNeedsDisplay();
    const gfx::Rect clip = context.clipBoundingBox();
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) {
        if (!mayReachBeyondFrame(*subview) && !subview->frame().intersects(clip)) {
            continue;
        }
        drawTree(*subview, context, false);
    }
    drawBorder(context, view);
    context.restore();
    if (grouped) {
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

} // namespace ui
