#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/View.h"

namespace gfx {
class TextLayout;
}

namespace ui {

// Read-only text: one line by default, centred vertically in the bounds.
// The laid-out text is kept between draws and measurements and made again
// only when the text, a text attribute or the size changes.
class Label : public View {
public:
    explicit Label(fnd::Passkey, const gfx::Rect& frame = {});
    ~Label() override;

    std::string className() const override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Overrides the plain text while set; setText() clears it.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<gfx::AttributedString> text);

    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    // Used while highlighted, when set.
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    // 0: as many lines as the text needs and the height allows.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // A label that adjusts shrinks its font for the text to fit the width,
    // down to the minimum scale factor, or to kDefaultMinimumScaleFactor
    // while none between 0 and 1 is set.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    static constexpr double kDefaultMinimumScaleFactor = 0.5;

    // No shadow while unset; the offset defaults to one point up.
    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);

    // The style the text is laid out and drawn with.
    gfx::TextStyle textStyle() const;
    // The text's extent in the current bounds (after wrapping, truncation and
    // shrinking); zero without text.
    gfx::Size textSize() const;
    // Below 1 when the font was shrunk to fit the width.
    double fontScale() const;
    bool isTruncated() const;
    // Where the text is drawn, in the label's own coordinates; null without
    // text.
    gfx::Rect textRect() const;
    // Where the letters are: what another label's letters must keep clear
    // of (the lines' leading may overlap unseen).
    gfx::Rect occupiedRect() const override;

    // A one-line summary that the design lets run out in an ellipsis (a list
    // row's subtitle) says so here; the layout check then accepts it
    // truncated. It has no effect on drawing, nor in a mode that clips.
    bool truncatesByDesign() const { return truncatesByDesign_; }
    void setTruncatesByDesign(bool truncates) { truncatesByDesign_ = truncates; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    std::string displayedText() const override;

private:
    void textChanged();
    const gfx::TextLayout& layout() const;
    gfx::AttributedString content() const;

    std::string text_;
    std::optional<gfx::AttributedString> attributedText_;
    gfx::Font font_ = gfx::Font::systemFont(17);
    gfx::Color textColor_ = gfx::Color::blackColor();
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    bool truncatesByDesign_ = false;

    mutable std::unique_ptr<gfx::TextLayout> layout_;
    mutable gfx::Size layoutBox_;
};

} // namespace ui
