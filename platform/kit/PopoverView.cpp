/*
 * Draws a popover's frame and works out its geometry. bodyRect() takes the arrow's strip off the
 * bounds, contentFrame() takes the title bar and borders off the body, and sizeForContent() adds
 * the same amounts back. Title layout, drawing and content position start from bodyRect(), so a
 * change of direction through setArrow() shifts them together.
 */
#include "platform/kit/PopoverView.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Label.h"

namespace kit {

PopoverView::PopoverView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {
    // The corners and the strip beside the arrow are not painted, so what lies behind must show
    // through.
    setOpaque(false);
    titleLabel_ = fnd::make<ui::Label>();
    titleLabel_->setFont(gfx::Font::boldSystemFont(15));
    titleLabel_->setTextColor(gfx::Color::whiteColor());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(titleLabel_);
}

PopoverView::~PopoverView() = default;

std::string PopoverView::className() const {
    return "PopoverView";
}

const std::string& PopoverView::title() const {
    return titleLabel_->text();
}

void PopoverView::setTitle(std::string title) {
    titleLabel_->setText(std::move(title));
}

void PopoverView::setTintColor(const gfx::Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

const gfx::Color& PopoverView::titleColor() const {
    return titleLabel_->textColor();
}

void PopoverView::setTitleColor(const gfx::Color& color) {
    titleLabel_->setTextColor(color);
}

void PopoverView::setGradient(bool gradient) {
    gradient_ = gradient;
    setNeedsDisplay();
}

void PopoverView::setCornerRadius(double radius) {
    cornerRadius_ = std::max(0.0, radius);
    setNeedsDisplay();
}

// A new direction moves the body by the arrow's height, and the title with it, hence the layout as
// well as the redraw. The position is stored as given; drawRect() limits it.
void PopoverView::setArrow(PopoverArrowDirection direction, double position) {
    arrowDirection_ = direction;
    arrowPosition_ = position;
    setNeedsLayout();
    setNeedsDisplay();
}

gfx::Size PopoverView::sizeForContent(gfx::Size contentSize) {
    // Content of 200 by 100 gives 212 by 148: 6 on either side, 30 above, 6 below and 12 for the
    // arrow.
    return {contentSize.width + 2 * kBorder, contentSize.height + kTitleHeight + kBorder + kArrowHeight};
}

gfx::Rect PopoverView::bodyRect() const {
    const gfx::Rect b = bounds();
    const double top = arrowDirection_ == PopoverArrowDirection::Up ? kArrowHeight : 0;
    return {b.minX(), b.minY() + top, b.width(), std::max(0.0, b.height() - kArrowHeight)};
}

gfx::Rect PopoverView::contentFrame() const {
    const gfx::Rect body = bodyRect();
    // Undoes sizeForContent(): bounds of 212 by 148 with the arrow up give (6, 42, 200, 100). A
    // view too small for its borders gives a zero size, not a negative one.
    return {body.minX() + kBorder, body.minY() + kTitleHeight, std::max(0.0, body.width() - 2 * kBorder),
            std::max(0.0, body.height() - kTitleHeight - kBorder)};
}

void PopoverView::layoutSubviews() {
    const gfx::Rect body = bodyRect();
    titleLabel_->setFrame(
        {body.minX() + kBorder, body.minY(), std::max(0.0, body.width() - 2 * kBorder), kTitleHeight});
}

void PopoverView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    const gfx::Rect body = bodyRect();
    // A radius beyond half the shorter side would make the corners overlap.
    const double r = std::min(cornerRadius_, std::min(body.width(), body.height()) / 2);
    // Keeps the arrow's base on the straight part of the edge. With a body 212 wide and radius 5,
    // a position of 202 is drawn at 195.
    const double tip =
        std::clamp(arrowPosition_, body.minX() + r + kArrowHalfWidth, body.maxX() - r - kArrowHalfWidth);
    gfx::Path shape;
    shape.addRoundedRect(body, gfx::CornerRadii::uniform(r));
    gfx::Path arrow;
    if (arrowDirection_ == PopoverArrowDirection::Up) {
        // The base reaches 1 into the body, so the two separate fills overlap and leave no seam.
        arrow.moveTo({tip - kArrowHalfWidth, body.minY() + 1});
        arrow.lineTo({tip, body.minY() - kArrowHeight});
        arrow.lineTo({tip + kArrowHalfWidth, body.minY() + 1});
    } else {
        arrow.moveTo({tip - kArrowHalfWidth, body.maxY() - 1});
        arrow.lineTo({tip, body.maxY() + kArrowHeight});
        arrow.lineTo({tip + kArrowHalfWidth, body.maxY() - 1});
    }
    arrow.closePath();

    auto guard = context.savedState();
    context.setFillColor(tint_);
    context.fill(shape);
    context.fill(arrow);
    if (gradient_) {
        // The inner saved state confines both clips to this block. Together they limit the band to
        // the title bar and its rounded corners.
        auto clip = context.savedState();
        context.clipToPath(shape);
        context.clipToRect({body.minX(), body.minY(), body.width(), kTitleHeight});
        const gfx::Color light = gfx::Color::withWhite(1, 0.35);
        context.drawLinearGradient(gfx::Gradient({light, gfx::Color::withWhite(1, 0.05)}),
                                   {body.minX(), body.minY()}, {body.minX(), body.minY() + kTitleHeight});
    }
}

std::string PopoverView::description() const {
    return ui::View::description() +
           (arrowDirection_ == PopoverArrowDirection::Up ? " arrow up" : " arrow down");
}

// The superview is the backdrop, which closes the popover when a press ends on it, so these bodies
// must not pass touches on.
void PopoverView::touchesBegan(const ui::Touch&) {}
void PopoverView::touchesMoved(const ui::Touch&) {}
void PopoverView::touchesEnded(const ui::Touch&) {}
void PopoverView::touchesCancelled(const ui::Touch&) {}

} // namespace kit
