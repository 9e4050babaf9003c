/*
 * Runs what bars share: deferred rebuilding of item views, and the choice of a background. A
 * change to the style, the tint or a hosted item sets itemsDirty_ and asks for layout;
 * layoutSubviews() then has the subclass rebuild its views before placing them. draw() looks for a
 * hook, then an image, then falls back to drawRect(), taking the bar's own setting before the one
 * for its kind.
 */
#include "platform/ui/BarView.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"

namespace ui {

// The hairline faces the content, so the bar keeps to the opposite edge of
// its superview when that resizes.
BarView::BarView(fnd::Passkey key, const gfx::Rect& frame, HairlineEdge hairline)
    : View(key, frame), hairline_(hairline) {
    setAutoresizingMask(AutoresizingMask::FlexibleWidth |
                        (hairline == HairlineEdge::Bottom ? AutoresizingMask::FlexibleBottomMargin
                                                          : AutoresizingMask::FlexibleTopMargin));
}

void BarView::setBarStyle(BarStyle style) {
    // The items are rebuilt too, because itemTint() depends on the style when no tint is set.
    barStyle_ = style;
    barItemsDidChange();
}

void BarView::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    barItemsDidChange();
}

namespace {

std::shared_ptr<gfx::Image> imageFor(const BarBackgroundImages& images, BarMetrics metrics) {
    // A null entry counts as unset, so storing null for the landscape metrics leads back to the
    // default image.
    if (const auto found = images.find(metrics); found != images.end() && found->second) {
        return found->second;
    }
    const auto fallback = images.find(BarMetrics::Default);
    return fallback != images.end() ? fallback->second : nullptr;
}

} // namespace

std::shared_ptr<gfx::Image> BarView::backgroundImage(BarMetrics metrics) const {
    const auto found = backgroundImages_.find(metrics);
    return found != backgroundImages_.end() ? found->second : nullptr;
}

void BarView::setBackgroundImage(std::shared_ptr<gfx::Image> image, BarMetrics metrics) {
    backgroundImages_[metrics] = std::move(image);
    setNeedsDisplay();
}

BarMetrics BarView::currentMetrics() {
    const bool phone = !fnd::Device::isTablet();
    return phone && fnd::Device::isLandscape(fnd::Device::statusBarOrientation()) ? BarMetrics::LandscapePhone
                                                                                  : BarMetrics::Default;
}

std::shared_ptr<gfx::Image> BarView::shownBackgroundImage() const {
    const BarMetrics metrics = currentMetrics();
    // The bar's own images are searched with their fallback first: on a phone held sideways, an
    // own default image beats a landscape image set for the kind.
    if (auto own = imageFor(backgroundImages_, metrics)) {
        return own;
    }
    return imageFor(appearanceBackgroundImages(), metrics);
}

void BarView::setBackgroundHook(BackgroundHook hook) {
    drawHook_ = std::move(hook);
    setNeedsDisplay();
}

void BarView::barItemsDidChange() {
    // Several changes before the next layout cost one rebuild, since they raise the same flag.
    itemsDirty_ = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void BarView::layoutSubviews() {
    if (itemsDirty_) {
        // Cleared before the rebuild, so that a change reported during it raises the flag again
        // instead of being lost.
        itemsDirty_ = false;
        rebuildItemViews();
    }
    layoutItemViews();
}

double BarView::placeItemView(View& view, double x) {
    const gfx::Size size = view.frame().size;
    // In a bar whose bounds run from 0 to 44, a view 30 high gets y = 22 - 15 = 7.
    view.setFrame({x, bounds().midY() - size.height / 2, size.width, size.height});
    return size.width;
}

gfx::Color BarView::itemTint() const {
    if (tintColor_) {
        return *tintColor_;
    }
    return hasDarkStyle() ? gfx::Color::whiteColor() : gfx::Color::withRGB255(0, 122, 255);
}

std::weak_ptr<BarItemHost> BarView::selfAsHost() {
    // Items get a weak pointer, so they do not keep the bar alive. While the bar is being
    // constructed no shared_ptr owns it yet and the result is empty, so items taken then would
    // have no host.
    return std::dynamic_pointer_cast<BarItemHost>(weak_from_this().lock());
}

void BarView::draw(gfx::DrawingContext& context) {
    const BackgroundHook& hook = drawHook_ ? drawHook_ : appearanceBackgroundHook();
    if (!hook) {
        if (const auto image = shownBackgroundImage()) {
            context.drawImage(*image, bounds());
            return;
        }
        drawRect(context, bounds());
        return;
    }
    // A hook may draw only parts of the bar (a line, nothing at all); an
    // opaque bar still shows its style's colour under them, as the content
    // behind must not show through.
    if (!translucent_) {
        context.setFillColor(hasDarkStyle() ? gfx::Color::blackColor() : gfx::Color::withWhite(0.98));
        context.fillRect(bounds());
    }
    hook(*this, context, bounds());
}

bool BarView::drawsHidingSurface() const {
    const BackgroundHook& hook = drawHook_ ? drawHook_ : appearanceBackgroundHook();
    // Mirrors draw(): under a hook, the bar fills its bounds beforehand only when it is not
    // translucent.
    return !hook || !translucent_;
}

void BarView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    gfx::Color top = hasDarkStyle() ? gfx::Color::withWhite(0.2) : gfx::Color::withWhite(0.98);
    gfx::Color bottom = hasDarkStyle() ? gfx::Color::withWhite(0.05) : gfx::Color::withWhite(0.93);
    // A tint replaces the style's gradient and darkens to four fifths at the bottom: a red of 0.5
    // ends at 0.4. The hairline's colour still follows the style.
    if (tintColor_) {
        top = *tintColor_;
        bottom =
            gfx::Color::withRGB(tintColor_->red() * 0.8, tintColor_->green() * 0.8, tintColor_->blue() * 0.8);
    }
    {
        auto guard = context.savedState();
        context.clipToRect(rect);
        context.drawLinearGradient(gfx::Gradient({top, bottom}), {rect.minX(), rect.minY()},
                                   {rect.minX(), rect.maxY()});
    }
    context.setFillColor(hasDarkStyle() ? gfx::Color::blackColor() : gfx::Color::withWhite(0.7));
    // The line is half a point thick and stays inside the rect: with a bottom edge at 44 it starts
    // at 43.5.
    const double lineY = hairline_ == HairlineEdge::Bottom ? rect.maxY() - 0.5 : rect.minY();
    context.fillRect({rect.minX(), lineY, rect.width(), 0.5});
}

} // namespace ui
