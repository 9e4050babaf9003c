/*
 * Renders navigation bars and toolbars off screen and compares single pixels, then lays bars out
 * and compares the frames, titles, fonts and tints of the views they hold. Drawing hooks are set
 * either on one bar or statically for a whole kind of bar; the static ones outlive the bar that
 * was drawn, so the fixture clears them after each test. Tests that read item views, the title
 * label or the back button first set the items and then call layoutIfNeeded. The title tests build
 * a stack of two items, so that the bar has to share its width between a back button, a title and
 * the buttons on the right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toolbar.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::pixelIs;

namespace bar_view_test {

// Rendered at scale 2, a 44-point bar is 88 pixel rows and its half-point
// hairline exactly one of them.
constexpr int kTopRow = 0;
// Rows count from 0, so the last of the 88 is row 87.
constexpr int kBottomRow = 87;
const Color kHairline = Color::withWhite(0.7);
// Besides being the first row of the gradient, this is the flat colour expected behind an opaque
// bar of the default style when a hook draws nothing.
const Color kGradientTop = Color::withWhite(0.98);
// Only the toolbar can show this in its last row, because the navigation bar has its hairline
// there.
const Color kGradientBottom = Color::withWhite(0.93);

// Shared by the hooks below. It leaves the fill colour set on the context, so a hook that draws
// more after it must set its own.
void fill(gfx::DrawingContext& context, const gfx::Rect& rect, const Color& color) {
    context.setFillColor(color);
    context.fillRect(rect);
}

class BarViewTest : public velmora::test::UiTest {
protected:
    void TearDown() override {
        // A static hook left installed would go on drawing the bars of later tests. One of them
        // also captures a local variable of its test by reference, so it must not be called once
        // that test has returned.
        ui::NavigationBar::setAppearanceDrawHook(nullptr);
        ui::Toolbar::setAppearanceDrawHook(nullptr);
        UiTest::TearDown();
    }

    // Samples column 100, which is 50 points from the left at scale 2, and prints the colour
    // actually found when the check fails. The row is in pixels, not points: row 40 is 20 points
    // down, near the middle of a 44-point bar.
    static void expectPixel(const gfx::Image& image, int y, const Color& color, const char* what) {
        EXPECT_TRUE(pixelIs(image, 100, y, color, 2)) << what << ": " << describePixel(image, 100, y);
    }
};

// A navigation bar lies above the content and so has its line at the bottom, a toolbar lies below
// it and has its line at the top. The opposite edge of each must show the bare end of the
// gradient, which catches a line drawn on both sides.
TEST_F(BarViewTest, TheHairlineLiesOnTheEdgeThatFacesTheContent) {
    auto navigationBar = fnd::make<ui::NavigationBar>();
    auto image = ui::Renderer(2).render(*navigationBar);
    expectPixel(*image, kTopRow, kGradientTop, "navigation bar, top row");
    expectPixel(*image, kBottomRow, kHairline, "navigation bar, bottom row");

    auto toolbar = fnd::make<ui::Toolbar>();
    image = ui::Renderer(2).render(*toolbar);
    expectPixel(*image, kTopRow, kHairline, "toolbar, top row");
    expectPixel(*image, kBottomRow, kGradientBottom, "toolbar, bottom row");
}

TEST_F(BarViewTest, ABarsOwnHookBeatsTheHookForItsKindWhichLeavesOtherKindsAlone) {
    auto navigationBar = fnd::make<ui::NavigationBar>();
    auto toolbar = fnd::make<ui::Toolbar>();
    // Stays null until the toolbar is rendered, so the comparison further down also fails if the
    // hook never ran.
    const ui::Toolbar* drawnToolbar = nullptr;
    ui::NavigationBar::setAppearanceDrawHook(
        [](ui::NavigationBar&, gfx::DrawingContext& context, const gfx::Rect& rect) {
            fill(context, rect, Color::redColor());
        });
    ui::Toolbar::setAppearanceDrawHook(
        [&drawnToolbar](ui::Toolbar& bar, gfx::DrawingContext& context, const gfx::Rect& rect) {
            drawnToolbar = &bar;
            fill(context, rect, Color::blueColor());
        });

    // Red for one bar and blue for the other shows that each kind keeps a hook of its own,
    // although both hooks are installed at the same time.
    expectPixel(*ui::Renderer(2).render(*navigationBar), 40, Color::redColor(), "navigation bar kind hook");
    expectPixel(*ui::Renderer(2).render(*toolbar), 40, Color::blueColor(), "toolbar kind hook");
    EXPECT_EQ(drawnToolbar, toolbar.get()) << "the hook is handed the bar it draws";

    // The red hook for the kind is still installed here, so green can only appear if the bar's own
    // hook is asked first.
    navigationBar->setDrawHook([](ui::NavigationBar&, gfx::DrawingContext& context, const gfx::Rect& rect) {
        fill(context, rect, Color::greenColor());
    });
    expectPixel(*ui::Renderer(2).render(*navigationBar), 40, Color::greenColor(), "own hook");

    // Both hooks have to go before the default look returns: with only the bar's own one cleared,
    // the red hook for the kind would draw again.
    navigationBar->setDrawHook(nullptr);
    ui::NavigationBar::setAppearanceDrawHook(nullptr);
    // The bottom row is sampled because the hairline belongs to the default drawing, while the
    // fills used by the hooks would cover it.
    expectPixel(*ui::Renderer(2).render(*navigationBar), kBottomRow, kHairline, "default again");
    expectPixel(*ui::Renderer(2).render(*toolbar), 40, Color::blueColor(), "toolbar hook kept");
}

TEST_F(BarViewTest, ChangingTheStyleRebuildsTheItemsInTheStylesTint) {
    // The blue expected on a bar whose style and tint were never set.
    const Color lightTint = Color::withRGB255(0, 122, 255);
    auto toolbar = fnd::make<ui::Toolbar>();
    toolbar->setItems({ui::BarButtonItem::withTitle("Stop", ui::BarButtonItemStyle::Plain)});
    auto navigationBar = fnd::make<ui::NavigationBar>();
    auto item = fnd::make<ui::NavigationItem>("Spots");
    item->setRightBarButtonItem(ui::BarButtonItem::withTitle("Edit", ui::BarButtonItemStyle::Plain));
    navigationBar->setItems({item});

    // Works only for views that are buttons, which is what the items made from a title become
    // here. The cast gives null for any other view.
    auto tintOf = [](const std::shared_ptr<ui::View>& view) {
        return std::dynamic_pointer_cast<ui::Button>(view)->currentTitleColor();
    };
    // The views are read only after layout, and at(0) throws if the bar has built none.
    toolbar->layoutIfNeeded();
    navigationBar->layoutIfNeeded();
    EXPECT_EQ(tintOf(toolbar->itemViews().at(0)), lightTint);
    EXPECT_EQ(tintOf(navigationBar->rightItemViews().at(0)), lightTint);

    toolbar->setBarStyle(ui::BarStyle::Black);
    navigationBar->setBarStyle(ui::BarStyle::BlackTranslucent);
    // The item views are fetched again after this layout instead of being kept from before, since
    // a change of style replaces them.
    toolbar->layoutIfNeeded();
    navigationBar->layoutIfNeeded();
    // The two bars use different dark styles, one opaque by name and one translucent, and both
    // must lead to white.
    EXPECT_EQ(tintOf(toolbar->itemViews().at(0)), Color::whiteColor());
    EXPECT_EQ(tintOf(navigationBar->rightItemViews().at(0)), Color::whiteColor());

    // A tint of the bar's own colours its items whatever the style.
    toolbar->setTintColor(Color::redColor());
    // The dark styles are still set, so red shows that the bar's own tint wins over the white they
    // would give.
    navigationBar->setTintColor(Color::redColor());
    toolbar->layoutIfNeeded();
    navigationBar->layoutIfNeeded();
    EXPECT_EQ(tintOf(toolbar->itemViews().at(0)), Color::redColor());
    EXPECT_EQ(tintOf(navigationBar->rightItemViews().at(0)), Color::redColor());
}

// The appearance set for every navigation bar: the title's colour, shadow
// and font, and a background image that the bars without a drawing hook show.
TEST_F(BarViewTest, TheAppearanceOfAllBarsStylesTitlesAndBackgrounds) {
    const Color imageColor = Color::withRGB255(200, 30, 30);
    // Makes a picture of one flat colour. At scale 2 a size of 1 by 44 points gives 2 by 88
    // pixels, so the bar has to spread it sideways before column 100 can show it.
    auto picture = [&](gfx::Size size) {
        gfx::ImageContext canvas(size, 2);
        canvas.context().setFillColor(imageColor);
        canvas.context().fillRect({{0, 0}, size});
        return canvas.makeImage();
    };
    ui::TitleTextAttributes title;
    title.color = Color::whiteColor();
    title.shadowColor = Color::blackColor();
    title.shadowOffset = gfx::Size{0, -1};
    title.font = gfx::Font::named("ProximaNova-Extrabld", 23);
    ui::NavigationBar::setAppearanceTitleTextAttributes(title);
    ui::NavigationBar::setAppearanceBackgroundImage(picture({1, 44}), ui::BarMetrics::Default);
    ui::Toolbar::setAppearanceBackgroundImage(picture({1, 44}), ui::BarMetrics::Default);

    // Made after the appearance was set and given no attributes of its own, so what its title
    // shows comes from the shared settings.
    auto navigationBar = fnd::make<ui::NavigationBar>();
    navigationBar->setItems({fnd::make<ui::NavigationItem>("Setup & Help")});
    navigationBar->layoutIfNeeded();
    const auto& label = navigationBar->titleLabel();
    // Stops the test here if there is no label, because the lines below dereference it.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), Color::whiteColor()) << "white on a bar of the default style";
    EXPECT_EQ(label->shadowColor(), Color::blackColor());
    EXPECT_EQ(label->font(), gfx::Font::named("ProximaNova-Extrabld", 23));
    // Row 4 is only 2 points below the top edge, which keeps the sample clear of the title's
    // letters. The toolbar on the next line has no items and can be sampled in the middle.
    expectPixel(*ui::Renderer(2).render(*navigationBar), 4, imageColor, "navigation bar image");
    expectPixel(*ui::Renderer(2).render(*fnd::make<ui::Toolbar>()), 40, imageColor, "toolbar image");

    // A bar's own attributes come first.
    ui::TitleTextAttributes own;
    // Only the colour is filled in. The font is left unset and must still come from the shared
    // attributes, so the two are merged field by field: green from here, the 23-point font from
    // there.
    own.color = Color::greenColor();
    navigationBar->setTitleTextAttributes(own);
    navigationBar->layoutIfNeeded();
    EXPECT_EQ(navigationBar->titleLabel()->textColor(), Color::greenColor());
    EXPECT_EQ(navigationBar->titleLabel()->font(), gfx::Font::named("ProximaNova-Extrabld", 23));

    // The drawing hooks the application installs draw over any image.
    ui::NavigationBar::setAppearanceDrawHook(
        [](ui::NavigationBar&, gfx::DrawingContext& context, const gfx::Rect& rect) {
            fill(context, rect, Color::blueColor());
        });
    // The same row showed the image a moment ago, so blue here means the hook was used even though
    // the image is still set.
    expectPixel(*ui::Renderer(2).render(*navigationBar), 4, Color::blueColor(), "hook over the image");
}

// A bar 320 points wide with a back button and a button on the right.
class NavigationTitleTest : public BarViewTest {
protected:
    // Returns a bar that is already laid out, so callers can read frames at once. The back button
    // takes its title from the item below the top one.
    std::shared_ptr<ui::NavigationBar> barWith(const std::string& back, const std::string& title,
                                               double width = 320) {
        auto bar = fnd::make<ui::NavigationBar>(gfx::Rect{0, 0, width, 44});
        auto top = fnd::make<ui::NavigationItem>(title);
        top->setRightBarButtonItem(ui::BarButtonItem::withTitle("Save", ui::BarButtonItemStyle::Done));
        // The order matters: the last item is the one on show, and the one before it supplies the
        // back title.
        bar->setItems({fnd::make<ui::NavigationItem>(back), top});
        bar->layoutIfNeeded();
        return bar;
    }
};

// A title stays centred on the whole bar while it fits there, and moves off centre when a wide
// back button leaves more room on one side. Either way it must be shown whole and touch neither
// button.
TEST_F(NavigationTitleTest, TheTitleTakesTheRoomBetweenTheButtons) {
    struct Case {
        const char* back;
        const char* title;
        bool centredOnTheBar;
    };
    for (const Case& c : {Case{"Back", "Units", true}, Case{"Wind List", "Forecast Table Settings", false},
                          Case{"Wind List", "Meteorologists' Forecast", false}}) {
        SCOPED_TRACE(std::string(c.back) + " / " + c.title);
        const auto bar = barWith(c.back, c.title);
        const auto& label = bar->titleLabel();
        EXPECT_FALSE(label->isTruncated()) << label->description();
        // 160 is half of the 320-point bar. Comparing with the flag checks both directions, so a
        // title marked false fails if it does sit within half a point of the centre.
        EXPECT_EQ(std::abs(label->frame().midX() - 160) < 0.5, c.centredOnTheBar) << label->description();
        EXPECT_GE(label->frame().minX(), bar->backButton()->frame().maxX());
        EXPECT_LE(label->frame().maxX(), bar->rightItemViews().at(0)->frame().minX());
    }
}

// The back button shows the previous title whole or else the word "Back", never a shortened title.
// "Alerts" fits, while the long title on the same 320-point bar does not.
TEST_F(NavigationTitleTest, ABackTitleTooLongForItsButtonGivesWayToBack) {
    struct Case {
        const char* back;
        double barWidth;
        const char* shown;
    };
    for (const Case& c :
         {Case{"Alerts", 320, "Alerts"}, Case{"Operational Forecasts and Feedback", 320, "Back"},
          // A title of two lines has no room on a button of one,
          // however wide the bar.
          Case{"Configure Alert for\nEldedo Cove", 768, "Back"},
          Case{"Configure Alert for\nEldedo Cove", 320, "Back"}}) {
        SCOPED_TRACE(c.back);
        // The title "Units" is short, so the outcome depends on the back title and not on a lack
        // of room in the middle.
        const auto bar = barWith(c.back, "Units", c.barWidth);
        EXPECT_EQ(bar->backButton()->currentTitle(), c.shown);
        EXPECT_FALSE(bar->backButton()->titleLabel()->isTruncated());
    }
}

// A title too long for the room between a back button and the right
// buttons first takes the back button's room, which then says "Back", and
// then runs over two lines; in a bar wide enough for both it shows whole
// beside the back button's own title again.
TEST_F(NavigationTitleTest, ATitleTooLongTakesTheBackTitlesRoomThenASecondLine) {
    // Each pair of titles runs at 320 and at 568 points with the same buttons, so only the width
    // of the bar explains the different results.
    struct Case {
        const char* back;
        const char* title;
        std::vector<const char*> rightButtons;
        double barWidth;
        const char* backShown;
        long lines;
    };
    for (const Case& c :
         {Case{"Active Alerts", "Saint Tamena Lighthouse", {"Save"}, 320, "Back", 1},
          Case{"Active Alerts", "Saint Tamena Lighthouse", {"Save"}, 568, "Active Alerts", 1},
          Case{"Pro Forecasts", "Western Mediterranean", {"Feedback", "star"}, 320, "Back", 2},
          Case{"Pro Forecasts", "Western Mediterranean", {"Feedback", "star"}, 568, "Pro Forecasts", 1}}) {
        SCOPED_TRACE(std::string(c.title) + " in " + std::to_string(static_cast<int>(c.barWidth)));
        auto bar = fnd::make<ui::NavigationBar>(gfx::Rect{0, 0, c.barWidth, 44});
        // The application's large title type.
        ui::TitleTextAttributes large;
        // The larger type makes the titles too wide for the narrow bar. It is set before the
        // layout that measures them.
        large.font = gfx::Font::boldSystemFont(23);
        bar->setTitleTextAttributes(large);
        auto top = fnd::make<ui::NavigationItem>(c.title);
        std::vector<std::shared_ptr<ui::BarButtonItem>> right;
        // Copying each name into a std::string makes the comparison with "star" compare the text;
        // two char pointers would be compared by address.
        for (const std::string button : c.rightButtons) {
            // A symbol button is as wide as its picture.
            right.push_back(
                button == "star"
                    ? ui::BarButtonItem::withCustomView(fnd::make<ui::View>(gfx::Rect{0, 0, 34, 30}))
                    : ui::BarButtonItem::withTitle(button, ui::BarButtonItemStyle::Plain));
        }
        top->setRightBarButtonItems(right);
        bar->setItems({fnd::make<ui::NavigationItem>(c.back), top});
        bar->layoutIfNeeded();
        const auto& label = bar->titleLabel();
        EXPECT_FALSE(label->isTruncated()) << label->description();
        // In the narrow bar "Saint Tamena Lighthouse" fits on one line once the back title has
        // given way, but "Western Mediterranean" has two buttons on its right and needs a second
        // line as well.
        EXPECT_EQ(label->numberOfLines(), c.lines);
        EXPECT_EQ(bar->backButton()->currentTitle(), c.backShown);
        EXPECT_GE(label->frame().minX(), bar->backButton()->frame().maxX());
        // The last of the right-hand views is the one that borders the title. With "Feedback" and
        // the star, the title must end before the star's view.
        EXPECT_LE(label->frame().maxX(), bar->rightItemViews().back()->frame().minX());
    }
}

// A title view the bar narrowed while it was narrow takes its own width
// again once the bar has room for it (a turn to landscape).
TEST_F(NavigationTitleTest, ATitleViewNarrowedByANarrowBarWidensAgain) {
    auto bar = fnd::make<ui::NavigationBar>(gfx::Rect{0, 0, 320, 44});
    auto top = fnd::make<ui::NavigationItem>();
    top->setTitleView(fnd::make<ui::View>(gfx::Rect{0, 0, 300, 44}));
    top->setRightBarButtonItem(ui::BarButtonItem::withTitle("Save", ui::BarButtonItemStyle::Done));
    bar->setItems({fnd::make<ui::NavigationItem>("Alerts"), top});
    bar->layoutIfNeeded();
    // 300 points plus two buttons cannot fit into 320, so the bar has to make the view narrower.
    EXPECT_LT(top->titleView()->frame().width(), 300);
    // By now the view's own frame holds the reduced width. Getting exactly 300 back means the bar
    // has kept the original width somewhere other than in that frame.
    bar->setFrame({0, 0, 568, 44});
    bar->layoutIfNeeded();
    EXPECT_EQ(top->titleView()->frame().width(), 300);
}

// The hook draws nothing at all, so the sampled pixel shows what the bar itself puts underneath:
// the colour of its style when opaque, nothing when translucent.
TEST_F(BarViewTest, AnOpaqueBarShowsItsStyleColourUnderAHookThatLeavesItBare) {
    ui::Toolbar::setAppearanceDrawHook([](ui::Toolbar&, gfx::DrawingContext&, const gfx::Rect&) {});
    const struct {
        const char* name;
        ui::BarStyle style;
        bool translucent;
        Color colour;
    } cases[] = {
        {"black, opaque", ui::BarStyle::Black, false, Color::blackColor()},
        {"default, opaque", ui::BarStyle::Default, false, kGradientTop},
        {"black, translucent", ui::BarStyle::Black, true, Color::clearColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto toolbar = fnd::make<ui::Toolbar>();
        toolbar->setBarStyle(c.style);
        toolbar->setTranslucent(c.translucent);
        // Row 40 lies far from both edges. The default style is still expected to show the top
        // colour of its gradient there, so the backdrop is flat and not the gradient itself.
        expectPixel(*ui::Renderer(2).render(*toolbar), 40, c.colour, c.name);
    }
}

// Both items carry the same title and differ in whether a width was given, so the fixed width
// alone accounts for the smaller type.
TEST_F(BarViewTest, AButtonGivenItsWidthShrinksItsTitleToShowAllOfIt) {
    const std::string title = "Tue 15 Dec 12 AM GMT+1 (+0 hrs)";
    auto toolbar = fnd::make<ui::Toolbar>();
    auto fixed = ui::BarButtonItem::withTitle(title, ui::BarButtonItemStyle::Bordered);
    fixed->setWidth(180);
    toolbar->setItems({fixed, ui::BarButtonItem::withTitle(title, ui::BarButtonItemStyle::Plain)});
    // 600 points leave enough room beside the 180-point button for the second one to take its
    // natural width.
    toolbar->setFrame({0, 0, 600, ui::Toolbar::kHeight});
    toolbar->layoutIfNeeded();
    const auto labelOf = [&](size_t index) {
        return std::dynamic_pointer_cast<ui::Button>(toolbar->itemViews().at(index))->titleLabel();
    };
    EXPECT_DOUBLE_EQ(toolbar->itemViews().at(0)->frame().width(), 180);
    EXPECT_FALSE(labelOf(0)->isTruncated());
    // A scale below 1 together with an uncut title means the text was shrunk to fit, not
    // shortened.
    EXPECT_LT(labelOf(0)->fontScale(), 1);
    EXPECT_FALSE(labelOf(1)->isTruncated()) << "a button of its own width fits its title";
    EXPECT_DOUBLE_EQ(labelOf(1)->fontScale(), 1);
}

} // namespace bar_view_test
