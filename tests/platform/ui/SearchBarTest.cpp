#include <gtest/gtest.h>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::EventLog;
using velmora::test::pixelIs;

namespace search_bar_test {

std::shared_ptr<gfx::Image> filledImage(const Color& color) {
    gfx::ImageContext canvas({1, 44}, 2);
    canvas.context().setFillColor(color);
    canvas.context().fillRect({0, 0, 1, 44});
    return canvas.makeImage();
}

// Writes down what the bar tells; refuses to begin editing when asked to.
class RecordingDelegate : public ui::SearchBarDelegate {
public:
    bool searchBarShouldBeginEditing(ui::SearchBar&) override {
        events.push_back("should begin");
        return allowBegin;
    }
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { events.push_back("did begin"); }
    bool searchBarShouldEndEditing(ui::SearchBar&) override {
        events.push_back("should end");
        return true;
    }
    void searchBarTextDidEndEditing(ui::SearchBar&) override { events.push_back("did end"); }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override {
        events.push_back("text " + text);
    }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { events.push_back("search"); }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { events.push_back("cancel"); }

    EventLog events;
    bool allowBegin = true;
};

using SearchBarTest = velmora::test::UiTest;

// The search field covers the middle of the bar; its edges show the background.
TEST_F(SearchBarTest, TheBackgroundIsTheBarsImageElseTheImageForAllSearchBars) {
    const Color appearanceColour = Color::withRGB255(200, 30, 30);
    const Color ownColour = Color::withRGB255(20, 160, 40);
    const auto render = [](ui::SearchBar& bar) { return ui::Renderer(2).render(bar); };

    const auto plain = fnd::make<ui::SearchBar>();
    auto image = render(*plain);
    EXPECT_FALSE(pixelIs(*image, 4, 4, appearanceColour, 10)) << describePixel(*image, 4, 4);

    ui::SearchBar::setAppearanceBackgroundImage(filledImage(appearanceColour));
    const auto madeAfter = fnd::make<ui::SearchBar>();
    for (const auto& bar : {plain, madeAfter}) {
        image = render(*bar);
        EXPECT_TRUE(pixelIs(*image, 4, 4, appearanceColour)) << describePixel(*image, 4, 4);
        EXPECT_TRUE(pixelIs(*image, 636, 84, appearanceColour)) << describePixel(*image, 636, 84);
    }

    madeAfter->setBackgroundImage(filledImage(ownColour));
    image = render(*madeAfter);
    EXPECT_TRUE(pixelIs(*image, 4, 4, ownColour)) << "the bar's own image comes first: "
                                                  << describePixel(*image, 4, 4);
}

TEST_F(SearchBarTest, TheCancelButtonTakesItsRoomFromTheField) {
    const auto window = showWindow();
    const auto bar = fnd::make<ui::SearchBar>(gfx::Rect{0, 100, 320, ui::SearchBar::kHeight});
    window->addSubview(bar);
    window->layoutIfNeeded();
    const double fullWidth = bar->textField()->frame().width();
    EXPECT_TRUE(bar->cancelButton()->isHidden());

    ui::Animator::shared().clearRecords();
    bar->setShowsCancelButton(true, true);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    const gfx::Rect field = bar->textField()->frame();
    const gfx::Rect cancel = bar->cancelButton()->frame();
    EXPECT_LT(field.width(), fullWidth);
    EXPECT_LE(field.maxX(), cancel.minX());
    EXPECT_LE(cancel.maxX(), bar->bounds().maxX());
    EXPECT_FALSE(ui::Animator::shared().recordsFor(*bar->textField()).empty())
        << "the field narrows inside an animation";
    EXPECT_TRUE(ui::Driver(window).checkLayout().empty()) << ui::Driver(window).dump();

    bar->setShowsCancelButton(false);
    window->layoutIfNeeded();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    EXPECT_DOUBLE_EQ(bar->textField()->frame().width(), fullWidth);
}

// A user's session with the bar: the keyboard comes and goes with the field.
TEST_F(SearchBarTest, TheFieldsEditingIsTheBarsAndReachesItsDelegate) {
    const auto window = showWindow();
    const auto bar = fnd::make<ui::SearchBar>(gfx::Rect{0, 100, 320, ui::SearchBar::kHeight});
    bar->setShowsCancelButton(true);
    window->addSubview(bar);
    window->layoutIfNeeded();
    const auto delegate = std::make_shared<RecordingDelegate>();
    bar->setDelegate(delegate);
    ui::Driver driver(window);

    delegate->allowBegin = false;
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_EQ(delegate->events, EventLog{"should begin"});

    delegate->events.clear();
    delegate->allowBegin = true;
    ASSERT_TRUE(driver.tap(bar->textField()));
    EXPECT_TRUE(bar->isEditing());
    EXPECT_TRUE(ui::Keyboard::isVisible());
    ASSERT_TRUE(driver.typeText("Ho"));
    ASSERT_TRUE(driver.deleteBackward());
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_TRUE(bar->isEditing()) << "the search key alone does not end editing";
    ASSERT_TRUE(driver.tapText("Cancel"));
    EXPECT_EQ(bar->text(), "H");
    EXPECT_EQ(delegate->events, (EventLog{"should begin", "did begin", "text H", "text Ho", "text H", "search",
                                          "cancel"}));

    delegate->events.clear();
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_EQ(delegate->events, (EventLog{"should end", "did end"}));
}

} // namespace search_bar_test
