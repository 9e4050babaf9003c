/*
 * Checks how text is measured, wrapped, truncated, shrunk and drawn. Layout is tested through the
 * numbers a `TextLayout` reports; drawing is tested by painting on a transparent canvas and
 * finding the box of pixels that pass a colour test. Expected sizes are derived from the font's
 * own line height or from a second measurement, so the tests hold no fixed glyph widths, though
 * several need the sentence to be much wider than the boxes used. The last tests cover drawing
 * from several threads and how an attributed string splits into runs.
 */
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"

using gfx::AttributedString;
using gfx::Color;
using gfx::Font;
using gfx::ImageContext;
using gfx::LineBreakMode;
using gfx::Rect;
using gfx::Size;
using gfx::TextAlignment;
using gfx::TextLayout;
using gfx::TextStyle;

namespace {

// Long enough to need several lines or a truncation in the narrow boxes below.
const std::string kSentence = "Strong westerly wind on the lake this afternoon, gusting to thirty knots";

// `lines` of 0 sets no limit on the number of lines; the box may still set one.
TextStyle styleWith(double size, int lines = 0, LineBreakMode mode = LineBreakMode::WordWrap) {
    TextStyle style;
    style.font = Font::named("ProximaNova-Bold", size);
    style.color = Color::whiteColor();
    style.numberOfLines = lines;
    style.lineBreakMode = mode;
    return style;
}

// The pixel box (in points of a scale-1 canvas) of pixels that pass `test`.
std::optional<Rect> inkBox(const gfx::Image& image, const std::function<bool(const Color&)>& test) {
    // The box starts inside out, so the first matching pixel sets all four sides. `right` stays -1
    // when nothing matches, which gives no box instead of an empty one.
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (test(image.colorAtPixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    // Both end pixels count, hence the 1: columns 3 to 7 are 5 wide.
    return Rect(left, top, right - left + 1, bottom - top + 1);
}

// Counts the faint pixels at smoothed glyph edges too, so the box covers all ink.
bool visible(const Color& c) {
    return c.alpha() > 0;
}

TEST(TextLayoutTest, WidthGrowsWithTheText) {
    const TextStyle style = styleWith(14);
    double previous = 0;
    // Each text extends the one before, so the width must grow at every step while the height
    // stays that of one line.
    for (const char* text : {"W", "Wi", "Wind", "Wind 25", "Wind 25 kn"}) {
        const Size size = TextLayout::measure(text, style);
        EXPECT_GT(size.width, previous) << text;
        EXPECT_NEAR(size.height, style.font.lineHeight(), 0.01) << text;
        previous = size.width;
    }
    // Empty text has no size at all, not even the height of a line.
    EXPECT_EQ(TextLayout::measure("", style), Size());
}

TEST(TextLayoutTest, NarrowerBoxesWrapIntoMoreLines) {
    TextStyle style = styleWith(14);
    int previousLines = 0;
    // A box height of 0 means no limit, so every line is laid out and nothing is truncated,
    // however narrow the box.
    for (double width : {2000.0, 400.0, 200.0, 100.0}) {
        const TextLayout layout(kSentence, style, {width, 0});
        EXPECT_GT(layout.lineCount(), previousLines) << width;
        EXPECT_LE(layout.size().width, width);
        EXPECT_NEAR(layout.size().height, layout.lineCount() * style.font.lineHeight(), 0.05);
        EXPECT_FALSE(layout.isTruncated());
        previousLines = layout.lineCount();
    }

    // Spacing goes between lines and not after the last: 5 lines have 4 gaps and grow by 16
    // points.
    style.lineSpacing = 4;
    const TextLayout spaced(kSentence, style, {100, 0});
    EXPECT_NEAR(spaced.size().height,
                spaced.lineCount() * style.font.lineHeight() + (spaced.lineCount() - 1) * 4, 0.05);
}

TEST(TextLayoutTest, LineLimitsFromTheStyleAndTheBox) {
    const double lineHeight = styleWith(14).font.lineHeight();
    struct Case {
        const char* name;
        int numberOfLines;
        LineBreakMode mode;
        Size box;
        int expectedLines;
    };
    // The tighter of the two limits counts: 5 lines allowed in a box 4 lines high give 4. Only
    // whole lines count, so 3.5 line heights give 3, but one line is kept even when the box is
    // lower than that. Each case leaves text over, so each must report truncation, whatever its
    // break mode.
    const Case cases[] = {
        {"two lines, wrapped", 2, LineBreakMode::WordWrap, {120, 0}, 2},
        {"two lines, truncated", 2, LineBreakMode::TruncateTail, {120, 0}, 2},
        {"height for three", 0, LineBreakMode::TruncateTail, {120, lineHeight * 3.5}, 3},
        {"height for three, clipped", 0, LineBreakMode::Clip, {120, lineHeight * 3.5}, 3},
        {"fewer lines than allowed", 5, LineBreakMode::WordWrap, {120, lineHeight * 4}, 4},
        {"height for less than one", 0, LineBreakMode::TruncateTail, {120, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout(kSentence, styleWith(14, c.numberOfLines, c.mode), c.box);
        EXPECT_EQ(layout.lineCount(), c.expectedLines);
        EXPECT_NEAR(layout.size().height, c.expectedLines * lineHeight, 0.05);
        EXPECT_TRUE(layout.isTruncated());
        EXPECT_LE(layout.size().width, c.box.width + 0.01);
    }
}

TEST(TextLayoutTest, OneLineTruncationFitsTheWidth) {
    const TextStyle natural = styleWith(14, 1, LineBreakMode::TruncateTail);
    const double fullWidth = TextLayout::measure(kSentence, natural).width;
    // Makes sure that the 150-point box below really is too narrow, or the checks would prove
    // nothing.
    ASSERT_GT(fullWidth, 300);
    for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead,
                               LineBreakMode::TruncateMiddle, LineBreakMode::Clip}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const TextLayout layout(kSentence, styleWith(14, 1, mode), {150, 40});
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_LE(layout.size().width, 150.01);
        EXPECT_GT(layout.size().width, 100) << "the line is shortened, not emptied";
        EXPECT_TRUE(layout.isTruncated());
    }
    // The opposite case: text that fits must not be reported as truncated.
    const TextLayout fits("Calm", styleWith(14, 1, LineBreakMode::TruncateTail), {150, 40});
    EXPECT_FALSE(fits.isTruncated());
}

TEST(TextLayoutTest, DrawnTextStaysInsideItsRect) {
    struct Case {
        const char* name;
        TextStyle style;
        Rect rect;
    };
    const Case cases[] = {
        {"one line", styleWith(14, 1, LineBreakMode::TruncateTail), Rect(20, 30, 150, 20)},
        {"clipped line", styleWith(14, 1, LineBreakMode::Clip), Rect(20, 30, 150, 20)},
        {"two wrapped lines of many", styleWith(14, 2, LineBreakMode::WordWrap), Rect(20, 30, 120, 60)},
        {"as many lines as fit", styleWith(14, 0, LineBreakMode::WordWrap), Rect(20, 30, 120, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas reaches past the rectangle on every side, so ink that leaves it is seen
        // instead of being cut off by the canvas edge.
        ImageContext canvas({220, 140}, 1);
        canvas.context().drawText(kSentence, c.rect, c.style);
        const auto box = inkBox(*canvas.makeImage(), visible);
        ASSERT_TRUE(box) << "something was drawn";
        // A negative inset grows the rectangle, here by 1 point a side for smoothed edges: (20,
        // 30, 150, 20) becomes (19, 29, 152, 22).
        EXPECT_TRUE(c.rect.insetBy(-1, -1).contains(*box)) << *box << " drawn for " << c.rect;
        // Ink that stays inside could also be a stray dot, so at least half the width must be
        // used.
        EXPECT_GT(box->width(), c.rect.width() / 2);
    }
}

TEST(TextLayoutTest, AlignmentPlacesTheLine) {
    struct Case {
        TextAlignment alignment;
        double expectedLeft;
    };
    const TextStyle base = styleWith(14, 1);
    const double width = TextLayout::measure("Gusts", base).width;
    // The rectangle runs from x 10 to 210. For a text 40 wide, centring puts its left edge at 10 +
    // 160 / 2 = 90 and right alignment at 210 - 40 = 170.
    const Case cases[] = {{TextAlignment::Left, 10},
                          {TextAlignment::Center, 10 + (200 - width) / 2},
                          {TextAlignment::Right, 210 - width}};
    for (const Case& c : cases) {
        for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::Clip}) {
            // One number names both values: alignment 1 with mode 3 shows as 13.
            SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + static_cast<int>(mode));
            TextStyle style = styleWith(14, 1, mode);
            style.alignment = c.alignment;
            style.verticalAlignment = gfx::VerticalAlignment::Center;
            ImageContext canvas({220, 100}, 1);
            canvas.context().drawText("Gusts", Rect(10, 0, 200, 100), style);
            const auto box = inkBox(*canvas.makeImage(), visible);
            ASSERT_TRUE(box);
            // The ink starts a little off the measured edge because glyphs have space at their
            // sides, hence the tolerance of 3.
            EXPECT_NEAR(box->minX(), c.expectedLeft, 3);
            // The line is centred, not its ink, and letters do not fill the line height evenly, so
            // the middle may be off by 4.
            EXPECT_NEAR(box->midY(), 50, 4) << "centred vertically";
        }
    }
}

TEST(TextLayoutTest, ShrinksToFitDownToTheMinimumScale) {
    TextStyle style = styleWith(20, 1, LineBreakMode::TruncateTail);
    // The lowest scale allowed, not the one to use: the result must lie above it and still nearly
    // fill the 150 points.
    style.minimumScaleFactor = 0.3;
    const TextLayout shrunk("Shrinks to fit a narrow box", style, {150, 30});
    EXPECT_LT(shrunk.fontScale(), 1);
    EXPECT_GT(shrunk.fontScale(), 0.3);
    EXPECT_LE(shrunk.size().width, 150.01);
    EXPECT_GT(shrunk.size().width, 140) << "no smaller than needed";
    EXPECT_FALSE(shrunk.isTruncated());

    // With so little room to shrink, the scale stops at the limit and the tail is cut to make the
    // line fit.
    style.minimumScaleFactor = 0.9;
    const TextLayout limited("Shrinks to fit a narrow box", style, {150, 30});
    EXPECT_DOUBLE_EQ(limited.fontScale(), 0.9);
    EXPECT_TRUE(limited.isTruncated()) << "what still does not fit is truncated";
    EXPECT_LE(limited.size().width, 150.01);

    // Without a line limit it is the box height that forces the shrinking: the wrapped lines
    // together must fit into 60 points.
    TextStyle lines = styleWith(20, 0);
    lines.minimumScaleFactor = 0.4;
    const TextLayout wrapped(kSentence, lines, {150, 60});
    EXPECT_LT(wrapped.fontScale(), 1);
    EXPECT_LE(wrapped.size().height, 60.01);
    EXPECT_FALSE(wrapped.isTruncated());

    // `style` still allows shrinking to 0.9, but text that fits keeps its full size.
    const TextLayout roomy("Calm", style, {150, 30});
    EXPECT_EQ(roomy.fontScale(), 1);

    // Shrunk to the box's very width, the line must not break on rounding
    // and then lose its end.
    for (const Font& font : {Font::systemFont(18), Font::systemFont(17), Font::named("ProximaNova-Bold", 17)}) {
        TextStyle step = styleWith(17, 1, LineBreakMode::TruncateTail);
        step.font = font;
        step.minimumScaleFactor = 0.5;
        // Half-point steps try 281 widths for each font, so that many different scales are met. A
        // step of 0.5 is exact in binary, so the loop does reach 300.
        for (double width = 160; width <= 300; width += 0.5) {
            const TextLayout label("Tue 4 Mar 4 PM GMT-8 (+0 hrs)", step, {width, 44});
            EXPECT_FALSE(label.isTruncated()) << "in " << width << " points at scale " << label.fontScale();
        }
    }
}

TEST(TextLayoutTest, ShadowIsDrawnAtItsOffset) {
    TextStyle style = styleWith(20, 1);
    // The shadow lies 6 points down, and with a blur of 0 it keeps its full colour and sharp
    // edges, so it can be found by colour.
    style.shadow = gfx::Shadow{{0, 6}, 0, Color::redColor()};
    ImageContext canvas({200, 60}, 1);
    canvas.context().drawText("Wind", Rect(10, 10, 180, 40), style);
    const auto image = canvas.makeImage();
    // Green tells the two apart: white text has it in full and the red shadow has none.
    const auto white = inkBox(*image, [](const Color& c) { return c.alpha() > 0.9 && c.green() > 0.9; });
    const auto red =
        inkBox(*image, [](const Color& c) { return c.alpha() > 0.9 && c.red() > 0.9 && c.green() < 0.1; });
    ASSERT_TRUE(white);
    ASSERT_TRUE(red);
    // The bottom edges are compared because the text covers part of its shadow, but not the part
    // that sticks out below it.
    EXPECT_NEAR(red->maxY() - white->maxY(), 6, 1);
}

TEST(TextLayoutTest, AttributedRunsAndInlineImages) {
    AttributedString text("Gusts ");
    // The run has the font of the base style, so that only its colour differs and the plain text
    // below is a fair measure of the width.
    text.append("25",
                gfx::TextAttributes{.font = Font::named("ProximaNova-Bold", 14), .color = Color::redColor()});
    // 10 x 10 points at scale 2 are 20 x 20 pixels; the line must count the 10 points.
    text.appendImage(gfx::Image::filled({10, 10}, Color::greenColor(), 2));
    text.append(" kn");

    const TextStyle style = styleWith(14, 1);
    const double plain = TextLayout::measure(AttributedString("Gusts 25 kn"), style).width;
    EXPECT_NEAR(TextLayout::measure(text, style).width, plain + 10, 1)
        << "the image takes its width in the line";

    ImageContext canvas({200, 40}, 1);
    TextStyle white = style;
    canvas.context().drawText(text, Rect(5, 5, 190, 30), white);
    const auto image = canvas.makeImage();
    const auto green =
        inkBox(*image, [](const Color& c) { return c.alpha() > 0.9 && c.green() > 0.9 && c.red() < 0.1; });
    const auto red =
        inkBox(*image, [](const Color& c) { return c.alpha() > 0.9 && c.red() > 0.9 && c.green() < 0.1; });
    ASSERT_TRUE(green);
    ASSERT_TRUE(red);
    EXPECT_NEAR(green->width(), 10, 1);
    EXPECT_NEAR(green->height(), 10, 1);
    EXPECT_LT(red->maxX(), green->minX()) << "the red run comes before the image";
    // The baseline is measured from the top of the layout, so the 5 points above the drawing
    // rectangle are added.
    const double baseline = 5 + TextLayout(text, style, {}).firstBaseline();
    EXPECT_NEAR(green->maxY(), baseline, 1) << "the image sits on the baseline";
}

TEST(TextLayoutTest, WorkerThreadsLayOutAndDrawLikeTheMainThread) {
    // Map overlays draw on worker threads; each thread has its own Pango
    // context, and the results must not depend on which one drew.
    const TextStyle style = styleWith(13, 0);
    auto render = [&style] {
        ImageContext canvas({120, 80}, 2);
        canvas.context().drawText(kSentence, Rect(0, 0, 120, 80), style);
        return canvas.makeImage()->pngData();
    };
    // Rendered on the main thread before any worker starts, as the reference for all of them.
    const std::string expected = render();
    const Size expectedSize = TextLayout::measure(kSentence, style, {120, 0});
    // Both vectors have their full size before the threads start, and each worker writes to its
    // own element, so no lock is needed.
    std::vector<std::string> rendered(4);
    std::vector<Size> measured(4);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < rendered.size(); ++i) {
        workers.emplace_back([&, i] {
            // Repeated so that a thread also draws with what its first round has set up.
            for (int round = 0; round < 3; ++round) {
                rendered[i] = render();
                measured[i] = TextLayout::measure(kSentence, style, {120, 0});
            }
        });
    }
    // Joining comes before reading: only then are the workers' results complete and visible here.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (size_t i = 0; i < rendered.size(); ++i) {
        EXPECT_EQ(rendered[i], expected) << "thread " << i;
        EXPECT_EQ(measured[i], expectedSize) << "thread " << i;
    }
}

TEST(AttributedStringTest, AttributesOverARangeSplitRuns) {
    AttributedString text("Wind ");
    text.append("Böe", gfx::TextAttributes{.color = Color::redColor()});
    // Lengths count UTF-8 bytes: 5 for "Wind " and 4 for "Böe", as "ö" takes two.
    ASSERT_EQ(text.length(), 9u);

    // Bytes 3..6: "d B" and the first byte of "ö", which is moved back so
    // that no character is cut: the range ends before "ö".
    text.addAttributes(gfx::TextAttributes{.font = Font::boldSystemFont(12)}, 3, 4);
    ASSERT_EQ(text.runs().size(), 4u);
    // The range starts at byte 3 and splits the first run; the old border at byte 5 stays, and the
    // cut before "ö" is at byte 6. That makes four runs.
    EXPECT_EQ(text.runs()[0].text, "Win");
    EXPECT_EQ(text.runs()[1].text, "d ");
    EXPECT_EQ(text.runs()[2].text, "B");
    EXPECT_EQ(text.runs()[3].text, "öe");
    EXPECT_EQ(text.runs()[1].attributes.font, Font::boldSystemFont(12));
    // Only the font was added, so the colour stays unset and is left to the style.
    EXPECT_FALSE(text.runs()[1].attributes.color);
    EXPECT_EQ(text.runs()[2].attributes.font, Font::boldSystemFont(12));
    EXPECT_EQ(text.runs()[2].attributes.color, Color::redColor()) << "earlier attributes stay";
    EXPECT_FALSE(text.runs()[3].attributes.font);
    EXPECT_EQ(text.string(), "Wind Böe");

    text.appendImage(gfx::Image::filled({1, 1}, Color::redColor()));
    // In the plain string an image is represented by one attachment character, so it keeps its
    // place among the text.
    EXPECT_EQ(text.string(), std::string("Wind Böe") + std::string(AttributedString::kAttachmentCharacter));
}

} // namespace
