/*
 * Adds a chevron beside the badge by widening the frame and keeping the rounded outline out of the
 * added room. The chevron is stroked first with its own shadow, then the base look is drawn from
 * the shortened outline.
 */
#include "Classes/controls/CustomBadgeChevron.h"

#include "platform/graphics/DrawingContext.h"

CustomBadgeChevron::CustomBadgeChevron(fnd::Passkey key, const gfx::Rect& frame) : CustomBadge(key, frame) {
    initializeChevron();
}

std::shared_ptr<CustomBadgeChevron> CustomBadgeChevron::init() {
    return fnd::make<CustomBadgeChevron>();
}

std::shared_ptr<CustomBadgeChevron> CustomBadgeChevron::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CustomBadgeChevron>(frame);
}

std::string CustomBadgeChevron::className() const {
    return "CustomBadgeChevron";
}

void CustomBadgeChevron::initialize() {
    CustomBadge::initialize();
    initializeChevron();
}

void CustomBadgeChevron::initializeChevron() {
    // This setter only stores its value; the two after it resize the badge and so apply it. The
    // smallest frame becomes 22 + 18 = 40 points wide.
    setTextSizePadding({12, 0});
    setBadgeInnerPadding({18, 0});
    setBadgeMinimumSize({22, 22});
    setChevronStrokeWidth(4);
}

std::optional<gfx::Path> CustomBadgeChevron::accessoryPathInRect(const gfx::Rect& rect) const {
    if (isBadgeHidden()) {
        return std::nullopt;
    }
    // At 40 points wide the shape takes 23. The lower bound of 0 keeps a rectangle narrower than
    // 17 from giving a negative width.
    const gfx::Rect shape(rect.minX(), rect.minY(), std::max(0.0, rect.width() - kChevronRoom),
                          rect.height());
    return gfx::Path::roundedRect(shape, cornerRadius());
}

void CustomBadgeChevron::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (!isBadgeHidden()) {
        auto guard = context.savedState();
        context.setStrokeColor(chevronColor().value_or(backgroundColor()));
        // The layer's shadow follows the outline, which leaves the chevron out, so the chevron
        // casts its own here. The guard ends with this block and keeps these settings out of
        // drawBadge().
        context.setShadow(shadowOffset(), 0, gfx::Color::withWhite(0, shadowAlpha()));
        context.setLineWidth(chevronStrokeWidth());
        context.setLineJoin(gfx::LineJoin::Miter);
        context.setLineCap(gfx::LineCap::Square);
        gfx::Path chevron;
        chevron.moveTo({rect.maxX() - 9, rect.minY() + 6});
        chevron.lineTo({rect.maxX() - 4, rect.midY()});
        chevron.lineTo({rect.maxX() - 9, rect.maxY() - 6});
        context.stroke(chevron);
    }
    drawBadge(context, rect);
}
