/*
 * Shows text by way of a cached TextLayout, which measuring, ink and text rectangles, truncation
 * and drawing share. Setters that change the look drop the cache through textChanged, and layout()
 * builds it again on the next request from content(), textStyle() and the current bounds. Plain
 * and attributed text exclude each other, but text_ holds the characters in both cases.
 * sizeThatFits measures separately, since it answers for a size other than the present bounds.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Describe.h"

namespace ui {

Label::Label(fnd::Passkey key, const gfx::Rect& frame) : View(key, frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::~Label() = default;

std::string Label::className() const {
    return "Label";
}

void Label::textChanged() {
    // layout() itself notices only a new size, so whatever else feeds the layout must be dropped
    // here or the old text stays on screen.
    layout_.reset();
    setNeedsDisplay();
}

void Label::setText(std::string text) {
    // Equal characters are not enough to skip the work: when attributed text is set, the plain
    // text still has to replace it.
    if (text == text_ && !attributedText_) {
        return;
    }
    text_ = std::move(text);
    attributedText_.reset();
    textChanged();
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text) {
    attributedText_ = std::move(text);
    // Mirrors the attributed characters, so the empty checks, displayedText and description work
    // for either kind. Passing nullopt empties the label.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    textChanged();
}

void Label::setFont(const gfx::Font& font) {
    if (font == font_) {
        return;
    }
    font_ = font;
    textChanged();
}

void Label::setTextColor(const gfx::Color& color) {
    if (color == textColor_) {
        return;
    }
    textColor_ = color;
    textChanged();
}

void Label::setHighlightedTextColor(std::optional<gfx::Color> color) {
    if (color == highlightedTextColor_) {
        return;
    }
    highlightedTextColor_ = std::move(color);
    textChanged();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    // Without a highlighted colour the text looks the same in both states, so the cached layout
    // can stay.
    if (highlightedTextColor_) {
        textChanged();
    }
}

void Label::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    textChanged();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    if (alignment == alignment_) {
        return;
    }
    alignment_ = alignment;
    textChanged();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    if (mode == lineBreakMode_) {
        return;
    }
    lineBreakMode_ = mode;
    textChanged();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0.
    numberOfLines_ = std::max(lines, 0);
    textChanged();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    textChanged();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = factor;
    textChanged();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    if (color == shadowColor_) {
        return;
    }
    shadowColor_ = std::move(color);
    textChanged();
}

void Label::setShadowOffset(gfx::Size offset) {
    if (offset == shadowOffset_) {
        return;
    }
    shadowOffset_ = offset;
    textChanged();
}

gfx::TextStyle Label::textStyle() const {
    gfx::TextStyle style;
    style.font = font_;
    style.color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    if (!enabled_) {
        // Dims whichever colour was picked above: an alpha of 0.8 becomes 0.8 * 0.45 = 0.36.
        style.color = style.color.withAlpha(style.color.alpha() * 0.45);
    }
    style.alignment = alignment_;
    style.verticalAlignment = gfx::VerticalAlignment::Center;
    style.lineBreakMode = lineBreakMode_;
    style.numberOfLines = numberOfLines_;
    // A fully transparent shadow is treated as none.
    if (shadowColor_ && shadowColor_->alpha() > 0) {
        style.shadow = gfx::Shadow{shadowOffset_, 0, *shadowColor_};
    }
    if (adjustsFontSize_) {
        // Only factors strictly between 0 and 1 count as a choice; 0, 1 or anything outside falls
        // back to the default. With 0.5 set, the text may shrink to half its size.
        const bool chosen = minimumScaleFactor_ > 0 && minimumScaleFactor_ < 1;
        style.minimumScaleFactor = chosen ? minimumScaleFactor_ : kDefaultMinimumScaleFactor;
    }
    return style;
}

gfx::AttributedString Label::content() const {
    return attributedText_ ? *attributedText_ : gfx::AttributedString(text_);
}

const gfx::TextLayout& Label::layout() const {
    const gfx::Size box = bounds().size;
    // Rebuilt when the cache was dropped or the bounds changed size; a mere move keeps it. The
    // returned reference lasts only until the next rebuild or textChanged, so callers should not
    // store it.
    if (!layout_ || layoutBox_ != box) {
        layout_ = std::make_unique<gfx::TextLayout>(content(), textStyle(), box);
        layoutBox_ = box;
    }
    return *layout_;
}

gfx::Size Label::textSize() const {
    // Empty text is answered here without building a layout, as in the other queries below.
    return text_.empty() ? gfx::Size() : layout().size();
}

double Label::fontScale() const {
    return text_.empty() ? 1 : layout().fontScale();
}

bool Label::isTruncated() const {
    return !text_.empty() && layout().isTruncated();
}

gfx::Rect Label::textRect() const {
    return text_.empty() ? gfx::Rect::null() : layout().textRect(bounds());
}

gfx::Rect Label::occupiedRect() const {
    return text_.empty() ? gfx::Rect::null() : layout().inkRect(bounds());
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    if (text_.empty()) {
        return {0, 0};
    }
    gfx::TextStyle style = textStyle();
    // Measures at the full font size, so the label asks for the room it needs unshrunk rather than
    // the size it could be squeezed into.
    style.minimumScaleFactor = 0;
    // One line is measured unbounded; several wrap at the offered width.
    const gfx::Size box = numberOfLines_ == 1 ? gfx::Size() : gfx::Size(size.width, 0);
    const gfx::Size measured = gfx::TextLayout::measure(content(), style, box);
    // Rounded up to whole units, so a frame of this size is never narrower than the text: a width
    // of 40.2 gives 41.
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

void Label::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (text_.empty()) {
        return;
    }
    // The layout is made for the bounds' size, while rect says where it is drawn.
    layout().draw(context, rect);
}

std::string Label::description() const {
    std::string text = View::description() + " " + describeText(text_);
    if (highlighted_) {
        text += " highlighted";
    }
    return text;
}

std::string Label::displayedText() const {
    return text_;
}

} // namespace ui
