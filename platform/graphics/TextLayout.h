#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextStyle.h"

namespace gfx {

class DrawingContext;

// A block of text laid out by Pango for a box: wrapped to the box's width,
// limited to the style's number of lines and to the lines that fit the box's
// height, truncated or clipped on its last line, shrunk when the style
// allows. A zero (or negative) width or height leaves that side unlimited.
//
// A layout is made, measured and drawn on one thread.
class TextLayout {
public:
    TextLayout(std::string_view text, const TextStyle& style, Size box);
    TextLayout(const AttributedString& text, const TextStyle& style, Size box);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // The extent of the visible lines: the widest line's width and the
    // height from the first line's top to the last visible line's bottom.
    Size size() const;
    int lineCount() const;
    // Whether lines were dropped or the last line was shortened.
    bool isTruncated() const;
    // Below 1 when the font was shrunk to fit.
    double fontScale() const;
    // The first line's baseline below the top of the text.
    double firstBaseline() const;

    // Draws in `rect`, aligned in it by the style; the text does not spill
    // beyond the visible lines.
    void draw(DrawingContext& context, const Rect& rect) const;
    // Where draw() puts the visible lines' logical boxes when drawing in
    // `rect`: what the text takes up on the screen. Null without text.
    Rect textRect(const Rect& rect) const;
    // The part of textRect() that the glyphs themselves cover: without the
    // line's leading above and below the letters. Null without text.
    Rect inkRect(const Rect& rect) const;

    static Size measure(std::string_view text, const TextStyle& style, Size box = {});
    static Size measure(const AttributedString& text, const TextStyle& style, Size box = {});

private:
    // The top-left corner of the text when drawn in `rect`.
    Point origin(const Rect& rect) const;

    struct Layout;
    std::unique_ptr<Layout> layout_;
};

} // namespace gfx
