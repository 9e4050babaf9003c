#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Shadow.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified };
enum class VerticalAlignment { Top, Center, Bottom };

// Wrapping modes break lines; the others decide what happens to the last line
// that fits (truncate with an ellipsis, or cut it off at the edge). Text of
// more than one line always wraps at words.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// How a block of text is laid out and drawn. Runs of an AttributedString may
// override the font and colour.
struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    // 0: as many as the text needs (and the height allows).
    int numberOfLines = 0;
    // Extra space between lines, in points.
    double lineSpacing = 0;
    std::optional<Shadow> shadow;
    // Between 0 and 1: the font may shrink down to this fraction of its size
    // for the text to fit the width (one line) or the height (several lines).
    double minimumScaleFactor = 0;
};

} // namespace gfx
