/*
 * Draws and sizes a text badge around a label held as a subview. A text change goes through
 * resizeFrame(), which measures the text, places the label, sets the badge's frame and then
 * refreshes the layer's shadow from the new bounds. Drawing, shadow and subclasses meet in
 * accessoryPathInRect(): whatever outline it returns is filled, stroked, used as the clip and
 * given to the layer as the shadow's shape. The constructor runs the base setup only, so a
 * subclass applies its own settings in its own constructor and lets resizeFrame() run again.
 */
#include "Classes/controls/CustomBadge.h"

#include <algorithm>
#include <cmath>

#include "Classes/server/DebugOutput.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

namespace {

// How far the highlight's outer edge lies beyond the drawn rectangle.
constexpr double kBadgeHighlightReach = 30;

// Text measured by its attributes comes out in whole points, rounded up at
// single precision.
double roundedUpMeasure(double length) {
    // The narrowing drops tiny excesses before the rounding: 20.0000001 becomes 20 and stays 20,
    // where a ceil in double precision would give 21.
    return std::ceil(static_cast<float>(length));
}

} // namespace

CustomBadge::CustomBadge(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {
    // While this constructor runs, virtual calls do not reach a subclass. Its initialize(),
    // resizeFrame() and outline take effect only once its own constructor body runs.
    CustomBadge::initialize();
}

CustomBadge::~CustomBadge() = default;

std::shared_ptr<CustomBadge> CustomBadge::init() {
    return fnd::make<CustomBadge>();
}

std::shared_ptr<CustomBadge> CustomBadge::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CustomBadge>(frame);
}

std::string CustomBadge::className() const {
    return "CustomBadge";
}

void CustomBadge::initialize() {
    cornerRadius_ = 4;
    highlightAlpha_ = 0.45;
    shadowAlpha_ = 0.1;
    shadowOffset_ = {0, 1};
    strokeWidth_ = 2;
    ui::View::setBackgroundColor(gfx::Color::grayColor());
    textSizePadding_ = {16, 0};
    badgeMinimumSize_ = {30, 22};
    gradientAlpha_ = 0.14;
    setOpaque(false);
    // A repeated call keeps the label already there and its text, so initialize() can restore the
    // defaults without adding a second label.
    if (!textLabel()) {
        loadTextLabel();
    }
    if (const auto label = textLabel()) {
        setFrame(label->frame());
    }
    setShadow();
    setNeedsDisplay();
}

void CustomBadge::loadTextLabel() {
    auto label = newTextLabel();
    // The label must join the view before this method returns: textLabel_ is a weak reference, and
    // the local pointer ends here.
    addSubview(label);
    textLabel_ = label;
}

std::shared_ptr<ui::Label> CustomBadge::newTextLabel() const {
    auto label = fnd::make<ui::Label>(gfx::Rect(0, 0, 30, 22));
    label->setFont(gfx::Font::boldSystemFont(12));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::whiteColor());
    label->setShadowColor(gfx::Color::withWhite(0, 0.3));
    label->setShadowOffset({0, -1});
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

// ---- text ---------------------------------------------------------------------------------

void CustomBadge::setText(std::string text) {
    setText(std::move(text), true);
}

void CustomBadge::setText(std::string text, bool resize) {
    // The lock yields null once the label is gone, so callers of textLabel() test it before use.
    const auto label = textLabel();
    if (!label) {
        KR_REPORT_ASSERT("Must have a textlabel to set!");
        return;
    }
    label->setText(std::move(text));
    if (resize) {
        resizeFrame();
    }
}

void CustomBadge::setTextWithIntegerValue(long value) {
    setText(fnd::format("%li", value));
}

void CustomBadge::setTextWithNumber(const fnd::Value& number) {
    setTextWithIntegerValue(static_cast<long>(fnd::integerValue(number)));
}

void CustomBadge::setTextColor(const gfx::Color& color) {
    const auto label = textLabel();
    if (!label) {
        return;
    }
    label->setTextColor(color);
    // Dark text gets a white shadow one point below, light text a black one above. Pure red has
    // luminance 0.2126 and counts as dark; pure green has 0.7152 and counts as light.
    if (luminanceValueForColor(color) < 0.5) {
        label->setShadowColor(gfx::Color::withWhite(1, 0.2));
        label->setShadowOffset({0, 1});
    } else {
        label->setShadowColor(gfx::Color::withWhite(0, 0.15));
        label->setShadowOffset({0, -1});
    }
}

double CustomBadge::luminanceValueForColor(const gfx::Color& color) {
    // A colour outside the RGB model is not converted; it counts as full luminance, so
    // setTextColor() treats it as light text.
    if (color.model() != gfx::Color::Model::RGB) {
        return 1.0;
    }
    return 0.2126 * color.red() + 0.7152 * color.green() + 0.0722 * color.blue();
}

// ---- size and shape -------------------------------------------------------------------------

std::optional<gfx::Path> CustomBadge::accessoryPathInRect(const gfx::Rect& rect) const {
    if (badgeHidden_) {
        return std::nullopt;
    }
    return gfx::Path::roundedRect(rect, cornerRadius_);
}

// The outline is taken in the badge's own coordinates, where the layer
// draws it, so the shadow stays under the badge wherever a screen puts it.
void CustomBadge::setShadow() {
    auto& shadow = layer();
    shadow.setShadowOffset(shadowOffset_);
    shadow.setShadowOpacity(shadowAlpha_);
    shadow.setShadowColor(gfx::Color::blackColor());
    shadow.setShadowRadius(0);
    shadow.setShadowPath(accessoryPathInRect(bounds()));
}

// Padding goes on before the minimum applies, and the inner padding after it, so the inner padding
// widens the frame but not the label. With the defaults, a text measuring 20.3 by 14.3 gives 21 +
// 16 = 37 wide and 15 high, raised to 22; an inner padding of 10 then makes the frame 47 by 22
// around a label of 37 by 22.
void CustomBadge::resizeFrame() {
    const auto label = textLabel();
    if (!label) {
        return;
    }
    gfx::TextStyle style;
    style.font = label->font();
    style.numberOfLines = 1;
    const gfx::Size measured = gfx::TextLayout::measure(label->text(), style);
    double width = roundedUpMeasure(measured.width) + textSizePadding_.width;
    double height = roundedUpMeasure(measured.height) + textSizePadding_.height;
    width = std::max(width, badgeMinimumSize_.width);
    height = std::max(height, badgeMinimumSize_.height);
    label->setFrame({textLabelOffset_.width, textLabelOffset_.height, width, height});
    width += badgeInnerPadding_.width;
    height += badgeInnerPadding_.height;
    // A negative content inset grows the frame on both sides, a positive one shrinks it. If no
    // rectangle is left, the badge keeps its previous frame.
    const gfx::Rect frame = gfx::Rect(textLabelOffset_.width, textLabelOffset_.height, width, height)
                                .insetBy(badgeContentInset_.width, badgeContentInset_.height);
    if (!frame.isNull()) {
        setFrame(frame);
    }
    // This has to follow setFrame(), because the shadow's outline is built from the bounds.
    setShadow();
}

void CustomBadge::setNeedsLayout() {
    ui::View::setNeedsLayout();
    resizeFrame();
}

// ---- setters ----------------------------------------------------------------------------------

void CustomBadge::setBadgeHidden(bool hidden) {
    badgeHidden_ = hidden;
    setNeedsDisplay();
    setShadow();
}

void CustomBadge::setBackgroundColor(const gfx::Color& color) {
    ui::View::setBackgroundColor(color);
    setNeedsDisplay();
}

void CustomBadge::setStrokeColor(std::optional<gfx::Color> color) {
    strokeColor_ = std::move(color);
    setNeedsDisplay();
}

void CustomBadge::setStrokeWidth(double width) {
    strokeWidth_ = width;
    setNeedsDisplay();
}

void CustomBadge::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    // The size does not depend on the radius; the call is needed for the shadow outline that
    // resizeFrame() rebuilds at its end.
    resizeFrame();
    setNeedsDisplay();
}

void CustomBadge::setHighlightAlpha(double alpha) {
    highlightAlpha_ = alpha;
    setNeedsDisplay();
}

void CustomBadge::setShadowAlpha(double alpha) {
    shadowAlpha_ = alpha;
    setShadow();
    setNeedsDisplay();
}

void CustomBadge::setGradientAlpha(double alpha) {
    gradientAlpha_ = alpha;
    setNeedsDisplay();
}

void CustomBadge::setChevronColor(std::optional<gfx::Color> color) {
    chevronColor_ = std::move(color);
    setNeedsDisplay();
}

void CustomBadge::setChevronStrokeWidth(double width) {
    chevronStrokeWidth_ = width;
    setNeedsDisplay();
}

void CustomBadge::setShadowOffset(gfx::Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void CustomBadge::setTextLabelOffset(gfx::Size offset) {
    textLabelOffset_ = offset;
    resizeFrame();
    setNeedsDisplay();
}

void CustomBadge::setBadgeInnerPadding(gfx::Size padding) {
    badgeInnerPadding_ = padding;
    resizeFrame();
    setNeedsDisplay();
}

void CustomBadge::setBadgeMinimumSize(gfx::Size size) {
    badgeMinimumSize_ = size;
    resizeFrame();
    setNeedsDisplay();
}

// ---- drawing -------------------------------------------------------------------------------------

void CustomBadge::draw(gfx::DrawingContext& context) {
    drawRect(context, bounds());
}

void CustomBadge::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    drawBadge(context, rect);
}

void CustomBadge::drawBadge(gfx::DrawingContext& context, const gfx::Rect& drawnRect) {
    const auto outline = accessoryPathInRect(bounds());
    // The flag is tested apart from the outline because a subclass may return an outline even
    // while hidden, as CustomBadgeArrow does.
    if (badgeHidden_ || !outline) {
        return;
    }
    auto guard = context.savedState();
    context.setFillColor(backgroundColor());
    context.fill(*outline);
    // The clip holds until the guard restores the state on return. It also hides the outer half of
    // the stroke below, so a stroke width of 2 shows as one point inside the edge.
    context.clipToPath(*outline);

    context.setBlendMode(gfx::BlendMode::Multiply);
    // Black under Multiply only darkens: the fill is unchanged at the top and, with an alpha of
    // 0.14, keeps 86 % of its brightness at the bottom.
    const gfx::Gradient gloss({gfx::Color::withWhite(0, 0), gfx::Color::withWhite(0, gradientAlpha_)},
                              {0, 1});
    const double middle = drawnRect.maxX() / 2;
    context.drawLinearGradient(gloss, {middle, drawnRect.minY()}, {middle, drawnRect.maxY()},
                               gfx::GradientExtend::BeforeStart);

    context.setBlendMode(gfx::BlendMode::Normal);
    if (strokeColor_) {
        context.setStrokeColor(*strokeColor_);
        context.setLineWidth(strokeWidth_);
        context.stroke(*outline);
    }

    // The shape's surroundings cast a shadow inwards; the clip keeps only
    // the shadow, a thin light edge inside the shape.
    context.setBlendMode(gfx::BlendMode::SoftLight);
    // A set highlight colour is used as it is; highlightAlpha_ counts only without one. The offset
    // is the band's thickness, one point along the top edge for {0, 1}.
    context.setShadow(shadowOffset_, 0, highlightColor_.value_or(gfx::Color::withWhite(1, highlightAlpha_)));
    // Under the even-odd rule the outline becomes a hole in the larger rectangle. The fill itself
    // lies outside the clip, and only its shadow falls into the hole.
    gfx::Path surroundings;
    surroundings.addRect(drawnRect.insetBy(-kBadgeHighlightReach, -kBadgeHighlightReach));
    surroundings.addPath(*outline);
    context.fill(surroundings, gfx::FillRule::EvenOdd);
}
