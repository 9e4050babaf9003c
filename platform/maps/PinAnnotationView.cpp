/*
 * Draws a pin in one of three colours, sized and offset so that its needle's point marks the
 * coordinate. The constructor sets the fixed frame, and drawRect works from the current bounds,
 * painting from back to front.
 */
#include "platform/maps/PinAnnotationView.h"

#include "platform/graphics/DrawingContext.h"

namespace maps {

namespace {

gfx::Color pinHeadColor(PinColor color) {
    switch (color) {
    case PinColor::Red:
        return gfx::Color::withRGB255(214, 48, 49);
    case PinColor::Green:
        return gfx::Color::withRGB255(46, 160, 67);
    case PinColor::Purple:
        return gfx::Color::withRGB255(142, 68, 173);
    }
    // Reached only by a value outside the enumeration, which is drawn red.
    return gfx::Color::withRGB255(214, 48, 49);
}

} // namespace

PinAnnotationView::PinAnnotationView(fnd::Passkey key, std::shared_ptr<Annotation> annotation,
                                     std::string reuseIdentifier)
    : AnnotationView(key, std::move(annotation), std::move(reuseIdentifier)) {
    setFrame({0, 0, kPinWidth, kPinHeight});
    // The needle's point is the bottom centre.
    setCenterOffset({0, -kPinHeight / 2});
}

std::string PinAnnotationView::className() const {
    return "PinAnnotationView";
}

void PinAnnotationView::setPinColor(PinColor color) {
    color_ = color;
    // The colour is read only in drawRect, so a change shows after a redraw.
    setNeedsDisplay();
}

void PinAnnotationView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // At the standard width of 20 the head is 14 across, from x 3 to 17 and y 1 to 15.
    const double head = w * 0.7;
    const gfx::Rect headRect{(w - head) / 2, 1, head, head};
    context.setStrokeColor(gfx::Color::withWhite(0.35));
    context.setLineWidth(1.5);
    // Starts one point inside the head, which is painted over it next and leaves no gap.
    context.strokeLine({w / 2, headRect.maxY() - 1}, {w / 2, h});
    context.setFillColor(pinHeadColor(color_));
    context.fillEllipse(headRect);
    context.setStrokeColor(gfx::Color::withWhite(0, 0.35));
    context.setLineWidth(1);
    // Inset by half the line width so that the outline stays within the head.
    context.strokeEllipse(headRect.insetBy(0.5, 0.5));
    context.setFillColor(gfx::Color::withWhite(1, 0.55));
    context.fillEllipse(
        {headRect.minX() + head * 0.22, headRect.minY() + head * 0.18, head * 0.3, head * 0.3});
}

} // namespace maps
