/*
 * Stores each text attribute first and then calls the subclass's hook, so the hook reads the new
 * value.
 */
#include "platform/ui/TextContent.h"

#include <algorithm>

namespace ui {

void TextContent::setText(std::string text) {
    text_ = std::move(text);
    textContentDidChange(Change::Text);
}

void TextContent::setFont(const gfx::Font& font) {
    font_ = font;
    textContentDidChange(Change::Font);
}

void TextContent::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    textContentDidChange(Change::Color);
}

void TextContent::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    textContentDidChange(Change::Alignment);
}

TextRange TextContent::rangeInText(TextRange range) const {
    // The location is cut first so that the subtraction cannot wrap below zero. In a text of 5
    // bytes, {3, 10} becomes {3, 2} and {9, 4} becomes {5, 0}.
    range.location = std::min(range.location, text_.size());
    range.length = std::min(range.length, text_.size() - range.location);
    return range;
}

} // namespace ui
