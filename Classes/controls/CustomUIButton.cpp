/*
 * Paints a button as a rounded near-black bar, with the corner radius and starting tint taken from
 * CustomProgressView so the two match. Its drawRect() does not call the platform's and looks the
 * same in every button state.
 */
#include "Classes/controls/CustomUIButton.h"

#include "Classes/controls/CustomProgressView.h"
#include "platform/graphics/DrawingContext.h"

CustomUIButton::CustomUIButton(fnd::Passkey key, const gfx::Rect& frame)
    : ui::Button(key, ui::ButtonType::Custom, frame), tintColor_(CustomProgressView::defaultTintColor()) {}

std::shared_ptr<CustomUIButton> CustomUIButton::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CustomUIButton>(frame);
}

std::string CustomUIButton::className() const {
    return "CustomUIButton";
}

void CustomUIButton::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    auto guard = context.savedState();
    context.clipToPath(gfx::Path::roundedRect(rect, CustomProgressView::kBarRadius));
    context.setFillColor(gfx::Color::withWhite(0, 0.9));
    context.fillRect(rect);
}
