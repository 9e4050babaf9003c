/*
 * Presents the information text screen over a plain controller and checks its look, its size and
 * how it closes; a last test checks the text built for a spot without showing a screen. The
 * present helper sets title, text and line-height choice before presenting, then advances time so
 * the transition is over when a test reads the view. Tests that present more than once release the
 * window in between. Device kind, orientation and the hasAds setting have to be in place before
 * present is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/MetaDataViewController.h"
#include "Classes/station/StationPageActions.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace metadata_screen_test {

class MetaDataViewControllerTest : public velmora::test::SXScreenTest {
protected:
    // Keeps the presenting controller in presenter_, since a test can tell that the screen closed
    // only by asking it for its presented controller. Each call replaces presenter_ and window_.
    std::shared_ptr<MetaDataViewController> present(const std::string& text, bool adjustLineHeight = false) {
        presenter_ = fnd::make<ui::ViewController>();
        window_ = showWindow(presenter_);
        auto screen = MetaDataViewController::init();
        screen->setTitle("Harbour");
        screen->setMetaDataValue(text);
        screen->setAdjustLineHeight(adjustLineHeight);
        StationPageActions::presentInNavigation(*presenter_, screen);
        advance(1);
        return screen;
    }
    std::shared_ptr<ui::ViewController> presenter_;
};

TEST_F(MetaDataViewControllerTest, ShowsTheTextWhiteBoldOnDarkAndCloses) {
    const std::string text = "Data from the harbour master.\r\n\r\nLegend";
    const auto screen = present(text);
    const auto view = screen->metaDataView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), text);
    EXPECT_FALSE(view->isEditable());
    EXPECT_EQ(view->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(view->font().pointSize(), 14);
    EXPECT_EQ(view->lineSpacing(), 0);
    EXPECT_EQ(screen->title(), "Harbour");

    const auto shot = ui::Driver(window_).screenshot();
    ASSERT_TRUE(shot);
    // Samples 4 pixels in from the lower right corner, far from the short text at the top, so the
    // colour found is the dark background.
    EXPECT_TRUE(velmora::test::pixelIs(*shot, shot->pixelWidth() - 4, shot->pixelHeight() - 4,
                                       gfx::Color::withWhite(41 / 255.0)))
        << velmora::test::describePixel(*shot, shot->pixelWidth() - 4, shot->pixelHeight() - 4);

    ASSERT_TRUE(ui::Driver(window_).tapBarButton("Done"));
    advance(1);
    EXPECT_FALSE(presenter_->presentedViewController());
}

TEST_F(MetaDataViewControllerTest, EmptyTextAndLineSpacing) {
    const auto empty = present("");
    ASSERT_TRUE(empty->metaDataView());
    EXPECT_EQ(empty->metaDataView()->text(), "");
    // Even with nothing to read, the screen must keep its button, or the user could not leave it.
    EXPECT_TRUE(empty->navigationItem()->leftBarButtonItem());
    window_.reset();
    const auto spaced = present("line one\nline two", true);
    // The first test leaves the line-height choice off and expects a spacing of 0; here it is on.
    EXPECT_EQ(spaced->metaDataView()->lineSpacing(), MetaDataViewController::kAdjustedLineSpacing);
}

TEST_F(MetaDataViewControllerTest, TabletLandscapeGivesTheBannerItsColumnUnlessAdsAreOff) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    // Read after the orientation is set, so this is the width of the screen held sideways.
    const double screenWidth = fnd::Device::orientedScreenSize().width;
    // The setting is stored as text, "true" or "false". With ads on, the text view gives up 160
    // points of width; with ads off it has the full width.
    for (const auto& [hasAds, width] :
         {std::pair{"true", screenWidth - 160}, std::pair{"false", screenWidth}}) {
        SCOPED_TRACE(hasAds);
        KRAPI::sharedKRAPI()->saveSettingsValue(hasAds, "hasAds");
        const auto screen = present("text");
        EXPECT_EQ(screen->metaDataView()->frame().size.width, width);
        window_.reset();
    }
}

// Turned either way, the text fills the screen as it is held, no more and
// no less.
TEST_F(MetaDataViewControllerTest, EachTurnFitsTheTextToTheScreen) {
    const auto screen = present("Data from the harbour master.");
    for (const auto orientation :
         {fnd::InterfaceOrientation::LandscapeLeft, fnd::InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        ASSERT_TRUE(ui::Application::shared().rotateTo(orientation));
        window_->layoutIfNeeded();
        // Two checks are needed: the text view must fill its parent, and the parent must reach the
        // foot of the window. Either could hold while the other fails.
        EXPECT_EQ(screen->metaDataView()->frame(), screen->view()->bounds());
        EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr).maxY(),
                  window_->bounds().maxY());
    }
}

TEST_F(MetaDataViewControllerTest, InformationTextOfStationsAndVirtualSpots) {
    struct Case {
        const char* name;
        int type;
        const char* source;
        bool expectSource;
        bool expectLegend;
    };
    // A station gets the legend and, if it has one, its source. The text "(null)" counts as no
    // source and must not be printed. The type 100 point gets its source but no legend.
    for (const Case& c : {Case{"station", 1, "Harbour master", true, true},
                          Case{"station without source", 1, "(null)", false, true},
                          Case{"nowcast point", 100, "Model data", true, false}}) {
        SCOPED_TRACE(c.name);
        const fnd::Value row{
            {"spot_id", 1}, {"name", "Harbour"}, {"type", c.type}, {"source_message", c.source}};
        const auto spot = KRSpot::initWithSpotData(KRDataRow(row));
        const std::string text = StationPageActions::metaDataText(*spot, "LEGEND");
        EXPECT_EQ(text.find(c.source) != std::string::npos, c.expectSource) << text;
        EXPECT_EQ(text.find("LEGEND") != std::string::npos, c.expectLegend) << text;
        // The notice and the legend exclude each other, so one flag serves both checks: type 100
        // has the notice, type 1 the legend.
        EXPECT_EQ(text.find("No weather station here.") != std::string::npos, !c.expectLegend) << text;
    }
}

} // namespace metadata_screen_test
