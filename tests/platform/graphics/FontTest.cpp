/*
 * Checks how a requested font name turns into a DejaVu family, weight and slant, and how that
 * choice carries through to measured text. The first test reads only Font's own answers. The other
 * two put a font into a TextStyle and pass it to TextLayout::measure, so a face whose metrics
 * disagree with its layout fails there. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

using gfx::Font;
using gfx::FontWeight;

namespace {

TEST(FontTest, NamesMapOntoDejaVuWithTheirWeightAndSlant) {
    struct Case {
        const char* name;
        const char* family;
        FontWeight weight;
        bool italic;
    };
    // Unknown names fall back to upright, regular DejaVu Sans. "Summit" pins a near miss: it ends
    // in "it" but must not count as italic.
    const Case cases[] = {
        {"ProximaNova-Bold", "DejaVu Sans Condensed", FontWeight::Bold, false},
        {"ProximaNova-Light", "DejaVu Sans Condensed", FontWeight::Light, false},
        {"ProximaNova-Extrabld", "DejaVu Sans Condensed", FontWeight::ExtraBold, false},
        {"ProximaNova-Regular", "DejaVu Sans Condensed", FontWeight::Regular, false},
        {"Helvetica", "DejaVu Sans", FontWeight::Regular, false},
        {"Helvetica-Bold", "DejaVu Sans", FontWeight::Bold, false},
        {"Helvetica-BoldOblique", "DejaVu Sans", FontWeight::Bold, true},
        {"HelveticaNeue", "DejaVu Sans", FontWeight::Regular, false},
        {"HelveticaNeue-Medium", "DejaVu Sans", FontWeight::Medium, false},
        {"HelveticaNeue-UltraLight", "DejaVu Sans", FontWeight::UltraLight, false},
        {"Helvetica Bold", "DejaVu Sans", FontWeight::Bold, false},
        {"Arial-BoldMT", "DejaVu Sans", FontWeight::Bold, false},
        {"TimesNewRomanPS-ItalicMT", "DejaVu Serif", FontWeight::Regular, true},
        {"Courier-Bold", "DejaVu Sans Mono", FontWeight::Bold, false},
        {"DejaVuSans-BoldOblique", "DejaVu Sans", FontWeight::Bold, true},
        {"NoSuchFontAnywhere", "DejaVu Sans", FontWeight::Regular, false},
        {"Summit", "DejaVu Sans", FontWeight::Regular, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Font font = Font::named(c.name, 14);
        // name() keeps the requested name even when another family stands in, so "Helvetica" stays
        // "Helvetica" while familyName() gives "DejaVu Sans".
        EXPECT_EQ(font.name(), c.name);
        EXPECT_EQ(font.familyName(), c.family);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.isItalic(), c.italic);
        EXPECT_EQ(font.pointSize(), 14);
    }
    EXPECT_EQ(Font::boldSystemFont(12).weight(), FontWeight::Bold);
    EXPECT_EQ(Font::systemFont(12).withSize(20), Font::systemFont(20));
}

TEST(FontTest, MetricsFollowTheSize) {
    const Font small = Font::named("ProximaNova-Bold", 10);
    const Font large = small.withSize(20);
    EXPECT_GT(small.ascent(), 5);
    EXPECT_GT(small.descent(), 1);
    EXPECT_NEAR(small.lineHeight(), small.ascent() + small.descent(), 1e-9);
    // Doubling the size may miss an exact doubling by up to 0.05, whereas ascent plus descent must
    // match the line height almost exactly.
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.05);

    gfx::TextStyle style;
    style.font = large;
    EXPECT_NEAR(gfx::TextLayout::measure("Wind", style).height, large.lineHeight(), 0.01)
        << "a line of text is as tall as the font's line height";
}

TEST(FontTest, WeightChangesTheFaceThatIsDrawn) {
    gfx::TextStyle regular;
    regular.font = Font::named("Helvetica", 20);
    gfx::TextStyle bold;
    bold.font = Font::named("Helvetica-Bold", 20);
    // Text and size are the same on both sides, so only the weight can explain the extra 5 units
    // of width.
    EXPECT_GT(gfx::TextLayout::measure("Wind and waves", bold).width,
              gfx::TextLayout::measure("Wind and waves", regular).width + 5);
}

} // namespace
