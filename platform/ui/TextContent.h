#pragma once

#include <string>
#include <utility>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

// The text of a text input and how it is drawn, kept alike by text fields
// and text views. Each setter stores its value and tells the input, which
// shows the change in its own way.
class TextContent {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);

protected:
    enum class Change { Text, Font, Color, Alignment };

    explicit TextContent(gfx::Font font) : font_(std::move(font)) {}
    virtual ~TextContent() = default;
    TextContent(const TextContent&) = delete;
    TextContent& operator=(const TextContent&) = delete;

    // After a setter stored its value.
    virtual void textContentDidChange(Change change) = 0;
    // `range` cut down to lie inside the text.
    TextRange rangeInText(TextRange range) const;

    // Typing changes it in place.
    std::string text_;

private:
    gfx::Font font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
};

} // namespace ui
