/*
 * Surrounds the base badge with a shaded rim by moving the label inwards and growing the frame by
 * the same amount. The rim is painted over the whole rectangle first, and the badge then covers
 * all but its border.
 */
#include "Classes/controls/CustomBadgeEmboss.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"

CustomBadgeEmboss::CustomBadgeEmboss(fnd::Passkey key, const gfx::Rect& frame) : CustomBadge(key, frame) {
    initializeEmboss();
}

std::shared_ptr<CustomBadgeEmboss> CustomBadgeEmboss::init() {
    return fnd::make<CustomBadgeEmboss>();
}

std::shared_ptr<CustomBadgeEmboss> CustomBadgeEmboss::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CustomBadgeEmboss>(frame);
}

std::string CustomBadgeEmboss::className() const {
    return "CustomBadgeEmboss";
}

void CustomBadgeEmboss::initialize() {
    CustomBadge::initialize();
    initializeEmboss();
}

void CustomBadgeEmboss::initializeEmboss() {
    setTextLabelOffset({kRimWidth, kRimWidth});
    setBadgeContentInset({-kRimWidth, -kRimWidth});
    // Setting the content inset does not resize, so the call is needed here. A 30 by 22 label at
    // (2, 2) then gives a frame of 34 by 26 at (0, 0).
    resizeFrame();
}

std::optional<gfx::Path> CustomBadgeEmboss::accessoryPathInRect(const gfx::Rect& rect) const {
    if (isBadgeHidden()) {
        return std::nullopt;
    }
    return gfx::Path::roundedRect(rect.insetBy(kRimWidth, kRimWidth), cornerRadius());
}

void CustomBadgeEmboss::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (isBadgeHidden()) {
        return;
    }
    {
        auto guard = context.savedState();
        context.clipToPath(gfx::Path::roundedRect(rect, cornerRadius() + 1));
        // The shade runs from faint black at the top to fainter white at the bottom, which makes
        // the badge look sunken.
        const gfx::Gradient rim({gfx::Color::withWhite(0, 0.2), gfx::Color::withWhite(1, 0.09)}, {0, 1});
        context.drawLinearGradient(rim, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()},
                                   gfx::GradientExtend::AfterEnd);
    }
    // The inset rectangle matches the outline, so the gloss spans the badge without the rim.
    drawBadge(context, rect.insetBy(kRimWidth, kRimWidth));
}
