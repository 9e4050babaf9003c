#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kit/FormElement.h"

namespace kit {

// A block of read-only text over the row's whole width, as many lines as it
// needs; the row grows with it.
class TextElement : public FormElement {
public:
    explicit TextElement(fnd::Passkey key, std::string text = {});

    std::string className() const override;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font) { font_ = font; }
    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color) { color_ = color; }

    double heightForWidth(double width) const override;
    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;

    // Above and below the text.
    static constexpr double kVerticalPadding = 11;

private:
    std::string text_;
    gfx::Font font_ = gfx::Font::systemFont(15);
    gfx::Color color_ = gfx::Color::blackColor();
};

} // namespace kit
