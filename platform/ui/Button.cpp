#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

const gfx::Color kSystemTint = gfx::Color::withRGB255(0, 122, 255);
// The detail, info and add symbols' size on the platform, in points.
constexpr double kSymbolSize = 22;

bool isSymbolType(ButtonType type) {
    return type != ButtonType::Custom && type != ButtonType::System;
}

gfx::Rect insetRect(const gfx::Rect& rect, const gfx::EdgeInsets& insets) {
    return {rect.minX() + insets.left, rect.minY() + insets.top,
            std::max(0.0, rect.width() - insets.left - insets.right),
            std::max(0.0, rect.height() - insets.top - insets.bottom)};
}

} // namespace

Button::Button(fnd::Passkey key, ButtonType type, const gfx::Rect& frame)
    : Control(key, frame), type_(type), titleLabel_(fnd::make<Label>()), imageView_(fnd::make<ImageView>()) {
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setHidden(true);
    imageView_->setHidden(true);
    imageView_->setContentMode(ContentMode::Center);
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (isSymbolType(type) && frame.isEmpty()) {
        setFrame({frame.origin, {22, 22}});
    }
    updateContent();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return fnd::make<Button>(type);
}

std::string Button::className() const {
    return "Button";
}

template <class T> std::optional<T> Button::lookup(const std::map<unsigned, T>& values, ControlState state) {
    auto find = [&](ControlState s) -> const T* {
        auto at = values.find(static_cast<unsigned>(s));
        return at == values.end() ? nullptr : &at->second;
    };
    for (ControlState candidate :
         {state, ControlState::Selected, ControlState::Highlighted, ControlState::Disabled}) {
        if (candidate != state && !hasFlag(state, candidate)) {
            continue;
        }
        if (const T* value = find(candidate)) {
            return *value;
        }
    }
    if (const T* value = find(ControlState::Normal)) {
        return *value;
    }
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    if (title) {
        titles_[static_cast<unsigned>(state)] = std::move(*title);
    } else {
        titles_.erase(static_cast<unsigned>(state));
    }
    updateContent();
}

std::optional<std::string> Button::titleForState(ControlState state) const {
    return lookup(titles_, state);
}

std::string Button::currentTitle() const {
    return titleForState(state()).value_or("");
}

void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state) {
    if (color) {
        titleColors_[static_cast<unsigned>(state)] = *color;
    } else {
        titleColors_.erase(static_cast<unsigned>(state));
    }
    updateContent();
}

gfx::Color Button::titleColorForState(ControlState state) const {
    if (auto color = lookup(titleColors_, state)) {
        return *color;
    }
    if (type_ == ButtonType::Custom) {
        return gfx::Color::whiteColor();
    }
    if (hasFlag(state, ControlState::Disabled)) {
        return gfx::Color::withWhite(0.56);
    }
    return hasFlag(state, ControlState::Highlighted) ? kSystemTint.withAlpha(0.2) : kSystemTint;
}

gfx::Color Button::currentTitleColor() const {
    return titleColorForState(state());
}

void Button::setTitleShadowColor(std::optional<gfx::Color> color, ControlState state) {
    if (color) {
        titleShadowColors_[static_cast<unsigned>(state)] = *color;
    } else {
        titleShadowColors_.erase(static_cast<unsigned>(state));
    }
    updateContent();
}

std::optional<gfx::Color> Button::titleShadowColorForState(ControlState state) const {
    return lookup(titleShadowColors_, state);
}

void Button::setImage(std::shared_ptr<const gfx::Image> image, ControlState state) {
    if (image) {
        images_[static_cast<unsigned>(state)] = std::move(image);
    } else {
        images_.erase(static_cast<unsigned>(state));
    }
    updateContent();
}

std::shared_ptr<const gfx::Image> Button::imageForState(ControlState state) const {
    return lookup(images_, state).value_or(nullptr);
}

std::shared_ptr<const gfx::Image> Button::currentImage() const {
    return imageForState(state());
}

void Button::setBackgroundImage(std::shared_ptr<const gfx::Image> image, ControlState state) {
    if (image) {
        backgroundImages_[static_cast<unsigned>(state)] = std::move(image);
    } else {
        backgroundImages_.erase(static_cast<unsigned>(state));
    }
    setNeedsDisplay();
}

std::shared_ptr<const gfx::Image> Button::backgroundImageForState(ControlState state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

std::shared_ptr<const gfx::Image> Button::currentBackgroundImage() const {
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(const gfx::EdgeInsets& insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const gfx::EdgeInsets& insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::EdgeInsets& insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::stateDidChange() {
    Control::stateDidChange();
    updateContent();
}

void Button::updateContent() {
    const std::string title = currentTitle();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(titleShadowColorForState(state()));
    titleLabel_->setHidden(title.empty());
    auto image = currentImage();
    imageView_->setImage(image);
    imageView_->setHidden(!image);
    const bool dimImage =
        isHighlighted() && adjustsImageWhenHighlighted_ && !imageForState(ControlState::Highlighted);
    imageView_->setAlpha(dimImage ? 0.6 : 1);
    setNeedsLayout();
    setNeedsDisplay();
}

gfx::Size Button::titleSize(double width) const {
    return titleLabel_->text().empty() ? gfx::Size() : titleLabel_->sizeThatFits({width, 0});
}

gfx::Size Button::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : gfx::Size();
}

gfx::Size Button::sizeThatFits(gfx::Size) const {
    if (isSymbolType(type_)) {
        return {kSymbolSize, kSymbolSize};
    }
    const gfx::Size title = titleSize();
    const gfx::Size image = imageSize();
    gfx::Size size{title.width + image.width, std::max(title.height, image.height)};
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    size.width += contentInsets_.left + contentInsets_.right;
    size.height += contentInsets_.top + contentInsets_.bottom;
    if (type_ == ButtonType::System) {
        size.height = std::max(size.height, 30.0);
    }
    return size;
}

void Button::layoutSubviews() {
    const gfx::Rect content = insetRect(bounds(), contentInsets_);
    const gfx::Size image = imageSize();
    gfx::Size title = titleSize(std::max(0.0, content.width() - image.width));
    title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
    const double total = title.width + image.width;
    double x = content.minX();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center:
        x = content.midX() - total / 2;
        break;
    case ContentHorizontalAlignment::Right:
        x = content.maxX() - total;
        break;
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill:
        break;
    }
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) {
        title.width = std::max(0.0, content.width() - image.width);
    }
    auto verticalSlot = [&](double height) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            return std::pair{content.minY(), height};
        case ContentVerticalAlignment::Bottom:
            return std::pair{content.maxY() - height, height};
        case ContentVerticalAlignment::Fill:
            return std::pair{content.minY(), content.height()};
        case ContentVerticalAlignment::Center:
            break;
        }
        return std::pair{content.midY() - height / 2, height};
    };
    const auto [imageY, imageHeight] = verticalSlot(image.height);
    // Image insets move the picture within its slot; it keeps its own size,
    // so an inset on one side only pushes it towards the other by half.
    imageView_->setFrame(gfx::Rect(x + (imageInsets_.left - imageInsets_.right) / 2,
                                   imageY + (imageInsets_.top - imageInsets_.bottom) / 2, image.width,
                                   imageHeight));
    const auto [titleY, titleHeight] = verticalSlot(title.height);
    titleLabel_->setFrame(
        insetRect(gfx::Rect(x + image.width, titleY, title.width, titleHeight), titleInsets_));
}

void Button::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (auto background = currentBackgroundImage()) {
        context.drawImage(*background, rect);
    }
    if (isSymbolType(type_)) {
        drawSymbol(context, rect);
    }
}

// The detail, info and add buttons draw a ring with a mark instead of
// shipping images. The ring keeps the platform's size in the middle of a
// larger button: the rest is room for the finger, not for the symbol.
void Button::drawSymbol(gfx::DrawingContext& context, const gfx::Rect& rect) const {
    const double size = std::min(std::min(rect.width(), rect.height()) - 2, kSymbolSize);
    const gfx::Rect ring(rect.midX() - size / 2, rect.midY() - size / 2, size, size);
    const gfx::Color color = type_ == ButtonType::InfoLight ? gfx::Color::whiteColor()
                             : isHighlighted()              ? kSystemTint.withAlpha(0.3)
                                                            : kSystemTint;
    auto guard = context.savedState();
    context.setStrokeColor(color);
    context.setFillColor(color);
    context.setLineWidth(1);
    context.strokeEllipse(ring);
    if (type_ == ButtonType::ContactAdd) {
        context.strokeLine({ring.midX() - size / 4, ring.midY()}, {ring.midX() + size / 4, ring.midY()});
        context.strokeLine({ring.midX(), ring.midY() - size / 4}, {ring.midX(), ring.midY() + size / 4});
        return;
    }
    context.fillEllipse({ring.midX() - 1, ring.minY() + size * 0.22, 2, 2});
    context.setLineWidth(2);
    context.strokeLine({ring.midX(), ring.minY() + size * 0.4}, {ring.midX(), ring.maxY() - size * 0.2});
}

std::string Button::description() const {
    std::string text = View::description();
    const std::string title = currentTitle();
    if (!title.empty()) {
        text += " " + describeText(title);
    }
    if (isSelected()) {
        text += " selected";
    }
    if (!isEnabled()) {
        text += " disabled";
    }
    if (isHighlighted()) {
        text += " highlighted";
    }
    return text;
}

std::string Button::displayedText() const {
    return currentTitle();
}

gfx::Rect Button::occupiedRect() const {
    const bool showsNothing = type_ == ButtonType::Custom && currentTitle().empty() && !currentImage() &&
                              !currentBackgroundImage() && backgroundColor().alpha() == 0 &&
                              !backgroundColor().isPattern();
    return showsNothing ? gfx::Rect::null() : Control::occupiedRect();
}

} // namespace ui
