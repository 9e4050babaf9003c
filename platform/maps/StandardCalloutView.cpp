/*
 * Sizes and paints a bubble that holds a title, a subtitle and up to two accessory views.
 * showFor() takes the content from an annotation view, sets the frame and asks for layout;
 * layoutSubviews() then places the content inside that width, and drawRect() paints the body and
 * pointer from the same bounds. Both steps use the same padding, so the width showFor() adds up is
 * the width layoutSubviews() shares out again. The pointer's strip below the body is part of the
 * frame but gets no content.
 */
#include "platform/maps/StandardCalloutView.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/maps/AnnotationView.h"
#include "platform/ui/Label.h"

namespace maps {

namespace {

constexpr double kCalloutPadding = 10;
constexpr double kCalloutBodyHeight = 46;
constexpr double kCalloutRadius = 8;

} // namespace

StandardCalloutView::StandardCalloutView(fnd::Passkey key)
    : ui::View(key, gfx::Rect(0, 0, 120, kCalloutBodyHeight + kPointerHeight)) {
    // The corners outside the rounded body and the space beside the pointer are never painted, so
    // the view must be clear and not opaque for the map to show there.
    setBackgroundColor(gfx::Color::clearColor());
    setOpaque(false);
    title_ = fnd::make<ui::Label>();
    title_->setFont(gfx::Font::boldSystemFont(15));
    subtitle_ = fnd::make<ui::Label>();
    subtitle_->setFont(gfx::Font::systemFont(12));
    subtitle_->setTextColor(gfx::Color::withWhite(0.35));
    addSubview(title_);
    addSubview(subtitle_);
}

std::string StandardCalloutView::className() const {
    return "StandardCalloutView";
}

void StandardCalloutView::replaceAccessory(std::shared_ptr<ui::View>& slot,
                                           const std::shared_ptr<ui::View>& view) {
    // A view that is already in the slot stays in place. Otherwise the slot and the subview list
    // change together, so that they keep naming the same view.
    if (slot == view) {
        return;
    }
    removeSubviewIfPresent(slot);
    slot = view;
    if (slot) {
        addSubview(slot);
    }
}

void StandardCalloutView::showFor(const AnnotationView& view, double maximumWidth) {
    const auto annotation = view.annotation();
    title_->setText(annotation ? annotation->title().value_or("") : "");
    subtitle_->setText(annotation ? annotation->subtitle().value_or("") : "");
    replaceAccessory(left_, view.leftCalloutAccessoryView());
    replaceAccessory(right_, view.rightCalloutAccessoryView());
    const double textWidth =
        std::max(title_->sizeThatFits({1000, 30}).width, subtitle_->sizeThatFits({1000, 30}).width);
    // Text 100 wide with a left accessory 30 wide gives 100 + 20 + 40 = 160.
    double width = textWidth + 2 * kCalloutPadding;
    for (const auto* accessory : {&left_, &right_}) {
        if (*accessory) {
            width += (*accessory)->bounds().size.width + kCalloutPadding;
        }
    }
    // std::clamp needs its limits in order, so the upper one is raised to 80 first; a maximumWidth
    // of 50 still gives a width of 80.
    width = std::clamp(width, 80.0, std::max(80.0, maximumWidth));
    setFrame({frame().origin, {width, kCalloutBodyHeight + kPointerHeight}});
    setNeedsLayout();
}

// Accessories take their room from the sides and the text gets the rest: at width 160 with a left
// accessory of 30, left moves from 10 to 50, right stays at 150 and the text is 100 wide.
void StandardCalloutView::layoutSubviews() {
    const double width = bounds().size.width;
    double left = kCalloutPadding;
    double right = width - kCalloutPadding;
    if (left_) {
        const gfx::Size size = left_->bounds().size;
        left_->setFrame({left, (kCalloutBodyHeight - size.height) / 2, size.width, size.height});
        left += size.width + kCalloutPadding;
    }
    if (right_) {
        const gfx::Size size = right_->bounds().size;
        right_->setFrame(
            {right - size.width, (kCalloutBodyHeight - size.height) / 2, size.width, size.height});
        right -= size.width + kCalloutPadding;
    }
    const bool twoLines = !subtitle_->text().empty();
    // A width cut down to the maximum can leave the accessories no room between them; zero keeps
    // the label frames from a negative width.
    const double textWidth = std::max(0.0, right - left);
    title_->setFrame({left, twoLines ? 5.0 : 0.0, textWidth, twoLines ? 20.0 : kCalloutBodyHeight});
    subtitle_->setFrame({left, 25, textWidth, 16});
    subtitle_->setHidden(!twoLines);
}

void StandardCalloutView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    const double width = bounds().size.width;
    context.setShadow({0, 1}, 3, gfx::Color::withWhite(0, 0.3));
    context.setFillColor(gfx::Color::whiteColor());
    context.beginPath();
    context.addRoundedRect({0, 0, width, kCalloutBodyHeight}, gfx::CornerRadii::uniform(kCalloutRadius));
    // The pointer's base lies 1 point inside the body so that no seam shows; it is 20 wide at y 45
    // and its tip is at y 56. One path for both shapes gives them one joint shadow.
    context.moveTo({width / 2 - kPointerHeight, kCalloutBodyHeight - 1});
    context.lineTo({width / 2, kCalloutBodyHeight + kPointerHeight});
    context.lineTo({width / 2 + kPointerHeight, kCalloutBodyHeight - 1});
    context.closePath();
    context.fillPath();
}

} // namespace maps
