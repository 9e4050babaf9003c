/*
 * Paints the user's position as three ellipses, one over the other, in a fixed square frame.
 */
#include "platform/maps/UserLocationView.h"

#include "platform/graphics/DrawingContext.h"

namespace maps {

UserLocationView::UserLocationView(fnd::Passkey key, std::shared_ptr<Annotation> annotation)
    : AnnotationView(key, std::move(annotation), kReuseIdentifier) {
    setFrame({0, 0, kDiameter, kDiameter});
}

std::string UserLocationView::className() const {
    return "UserLocationView";
}

void UserLocationView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    // In the 22-point frame the ring is 20 across and the dot 13. The order matters: the
    // translucent shadow, half a point lower, must lie under the white ring, and the dot on top.
    const gfx::Rect ring = bounds().insetBy(1, 1);
    context.setFillColor(gfx::Color::withWhite(0, 0.2));
    context.fillEllipse(ring.offsetBy(0, 0.5));
    context.setFillColor(gfx::Color::whiteColor());
    context.fillEllipse(ring);
    context.setFillColor(gfx::Color::withRGB255(0, 122, 255));
    context.fillEllipse(ring.insetBy(3.5, 3.5));
}

} // namespace maps
