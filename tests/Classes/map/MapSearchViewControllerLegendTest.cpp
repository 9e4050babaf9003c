/*
 * Drives the legend bar of the map search screen through its layer object and checks which pages a
 * map mode yields, how they are laid out, how paging and closing behave, and how colour scales are
 * fetched. Page content is compared as text: a page's view tree is flattened to a signature, and
 * the captured log tells which scale was requested. Stored user settings and the device idiom
 * decide the pages, so tests write them before asking for pages. Scrolling, menu messages and
 * image loads are checked after the main loop has run, because their effects may arrive on a later
 * turn.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/controls/AsyncImageView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/UnitWords.h"
#include "Classes/shell/AppDelegate.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "support/LogCapture.h"

namespace map_search_view_controller_legend_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// Names the endpoint for both reading recorded requests and injecting a failure. The log search in
// scalesAskedFor spells out the end of this path itself, so a changed endpoint has to be changed
// in both places.
constexpr const char* kLegendPath = "/krengine/rest/map/getLegend";

// What a page shows, item by item: "~" before a text whose symbol is turned;
// a colour scale is "scale".
std::string pageSignature(const ui::View& page) {
    // Tested on the view itself before its children are looked at, so a page that is a scale ends
    // here whatever subviews it has.
    if (dynamic_cast<const AsyncImageView*>(&page) != nullptr) {
        return "scale";
    }
    std::string signature;
    // Holds the state of the last symbol met among these siblings, so a symbol must come before
    // its text in subview order. It is not reset after a label: a second label without a symbol of
    // its own would get the same mark.
    bool turned = false;
    for (const auto& child : page.subviews()) {
        if (dynamic_cast<const ui::ImageView*>(child.get()) != nullptr) {
            turned = !child->transform().isIdentity();
        } else if (const auto* label = dynamic_cast<const ui::Label*>(child.get())) {
            signature += (signature.empty() ? "" : "|") + std::string(turned ? "~" : "") + label->text();
        } else {
            // Containers are flattened into their parent's signature. The bar is added only when
            // both sides have text, so an empty container leaves no stray separator. The nested
            // call starts with its own unturned state.
            const std::string inner = pageSignature(*child);
            signature += (signature.empty() || inner.empty() ? "" : "|") + inner;
        }
    }
    return signature;
}

// The legend names of the scales built, in the order they were asked for.
std::vector<std::string> scalesAskedFor(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const auto& line : lines) {
        const auto at = line.find("map/getLegend?");
        if (at == std::string::npos) {
            continue;
        }
        // The search text ends in "?", so the second find always succeeds and the query starts one
        // character after it. The rest of the line is parsed as the query.
        for (const auto& [key, value] : fnd::UrlEscape::parseQuery(line.substr(line.find('?', at) + 1))) {
            if (key == "legend") {
                names.push_back(fnd::UrlEscape::unescape(value));
            }
        }
    }
    return names;
}

class MapSearchViewControllerLegendTest : public velmora::test::MapScreenTest {
protected:
    // The page on display is found by its tag, 999, among the bar's views. The result is null both
    // when there is no bar yet and when the bar carries no page.
    std::shared_ptr<ui::View> shownPage() const {
        return screen_->legendLayer().bar() ? screen_->legendLayer().bar()->viewWithTag(999) : nullptr;
    }
    // A missing bar counts as hidden, so tests can ask before the legend has been built.
    bool legendShown() const { return screen_->legendLayer().bar() && !screen_->legendLayer().bar()->isHidden(); }
};

TEST_F(MapSearchViewControllerLegendTest, EachModeHasItsPagesOnPhonesAndTablets) {
    const std::string stations = "~Weather Station|~Tallomir Station";
    const std::string poiAndLate = "Points of Interest|~Late Station (> 90 min)";
    const std::string noDirectionAndDown = "~Wind Direction Unavailable|Down Station";
    const std::string nowcastAndLate = "~Nowcast Spot|~Late Station (> 90 min)";
    // One row of the table: the device, mode and stored settings going in, then the page
    // signatures, requested scales and stored parameter coming out. Rows that stop after
    // parameterAfter take 0 for the last two fields and so have both station layers showing.
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        const char* mode;
        // As with the station layers, 0 shows this layer and 1 hides it. The rows show that it
        // matters in "customize" mode: "profiles" has 0 for both this and the radar and still
        // expects no pages.
        std::int64_t sstLayer;
        std::int64_t radarLayer;
        std::int64_t parameter;
        std::vector<std::string> pages;
        std::vector<std::string> scales;
        // Asking for pages may rewrite the stored parameter. The plain forecast row goes in with 5
        // and comes out with 1, showing the wind scale, whereas the custom forecast keeps its 5
        // and shows temperature.
        std::int64_t parameterAfter;
        // 0 shows the layer, as the Customize form stores it.
        std::int64_t weatherStations = 0;
        std::int64_t nowcastSpots = 0;
    };
    const Case cases[] = {
        {"phone observations",
         fnd::DeviceIdiom::Phone,
         "wind_obs",
         1,
         1,
         1,
         {stations, poiAndLate, noDirectionAndDown},
         {},
         1},
        {"tablet observations",
         fnd::DeviceIdiom::Tablet,
         "wind_obs",
         1,
         1,
         1,
         {stations + "|Points of Interest", noDirectionAndDown + "|~Late Station (> 90 min)"},
         {},
         1},
        {"phone nowcast",
         fnd::DeviceIdiom::Phone,
         "nowcast",
         1,
         1,
         1,
         {"Weather Station|Tallomir Station", nowcastAndLate, noDirectionAndDown},
         {},
         1},
        {"tablet nowcast",
         fnd::DeviceIdiom::Tablet,
         "nowcast",
         1,
         1,
         1,
         {"Weather Station|Tallomir Station|~Nowcast Spot", noDirectionAndDown + "|~Late Station (> 90 min)"},
         {},
         1},
        {"phone customize, layers hidden",
         fnd::DeviceIdiom::Phone,
         "customize",
         1,
         1,
         1,
         {stations, nowcastAndLate, noDirectionAndDown},
         {},
         1},
        {"phone customize with radar",
         fnd::DeviceIdiom::Phone,
         "customize",
         1,
         0,
         1,
         {stations, nowcastAndLate, noDirectionAndDown, "scale"},
         {"radar-reflect"},
         1},
        {"tablet customize with both layers",
         fnd::DeviceIdiom::Tablet,
         "customize",
         0,
         0,
         1,
         {stations + "|~Nowcast Spot", noDirectionAndDown + "|~Late Station (> 90 min)", "scale", "scale"},
         {"sst", "radar-reflect"},
         1},
        {"phone customize with radar and nowcast spots alone",
         fnd::DeviceIdiom::Phone,
         "customize",
         1,
         0,
         1,
         {stations, nowcastAndLate, noDirectionAndDown, "scale"},
         {"radar-reflect"},
         1,
         1,
         0},
        {"phone customize with the radar alone",
         fnd::DeviceIdiom::Phone,
         "customize",
         1,
         0,
         1,
         {"scale"},
         {"radar-reflect"},
         1,
         1,
         1},
        {"tablet customize with the sea temperature alone",
         fnd::DeviceIdiom::Tablet,
         "customize",
         0,
         1,
         1,
         {"scale"},
         {"sst"},
         1,
         1,
         1},
        {"plain forecast shows wind",
         fnd::DeviceIdiom::Phone,
         "wind_forecast",
         1,
         1,
         5,
         {"scale"},
         {"wind"},
         1},
        {"custom forecast temperature",
         fnd::DeviceIdiom::Phone,
         "wind_forecast_custom",
         1,
         1,
         5,
         {"scale"},
         {"air-temp"},
         5},
        {"custom forecast pressure",
         fnd::DeviceIdiom::Tablet,
         "wind_forecast_custom",
         1,
         1,
         4,
         {"scale"},
         {"pressure"},
         4},
        {"custom forecast without a scale",
         fnd::DeviceIdiom::Phone,
         "wind_forecast_custom",
         1,
         1,
         3,
         {},
         {},
         3},
        {"radar", fnd::DeviceIdiom::Phone, "radar", 1, 1, 1, {"scale"}, {"radar-reflect"}, 1},
        {"sea temperature", fnd::DeviceIdiom::Phone, "sst", 1, 1, 1, {"scale"}, {"sst"}, 1},
        {"profiles", fnd::DeviceIdiom::Phone, "profiles", 0, 0, 1, {}, {}, 1},
        {"satellite", fnd::DeviceIdiom::Tablet, "satellite", 0, 0, 1, {}, {}, 1},
        {"onsite", fnd::DeviceIdiom::Phone, "onsite", 0, 0, 1, {}, {}, 1},
    };
    const fnd::DeviceIdiom idiom = fnd::Device::idiom();
    // The idiom is process-wide state, so it is put back when the test leaves this scope, even
    // through a failed fatal assertion. The old value is captured by copy.
    fnd::ScopeGuard restoreIdiom([idiom] { fnd::Device::setIdiom(idiom); });
    screen_->view();
    const auto defaults = app_->userDefaults();
    // All rows share one screen and one settings store. Each pass therefore writes the idiom, the
    // mode and all five settings, so nothing carries over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        screen_->setMode(c.mode);
        defaults->setObject("sst_layer", c.sstLayer);
        defaults->setObject("radar_layer", c.radarLayer);
        defaults->setObject("weather_stations", c.weatherStations);
        defaults->setObject("virtual_stations", c.nowcastSpots);
        defaults->setObject("active_model_parameter_setting", c.parameter);
        // Made anew for each row and after the settings are written, so scales requested for an
        // earlier row are not counted in this one.
        velmora::test::LogCapture log;
        std::vector<std::string> pages;
        for (const auto& page : screen_->legendLayer().pagesForMode()) {
            pages.push_back(pageSignature(*page));
        }
        EXPECT_EQ(pages, c.pages);
        // The signature reduces any scale to the same word, so the log is what tells them apart.
        // For the tablet with both layers the pages end in "scale", "scale", and this line proves
        // that sea temperature comes before radar.
        EXPECT_EQ(scalesAskedFor(log.lines()), c.scales);
        EXPECT_EQ(defaults->integerForKey("active_model_parameter_setting"), c.parameterAfter);
    }
}

// A tablet's page adds a third item after the phone's row; its symbol and
// text start clear of the row's last text, however long that text is.
TEST_F(MapSearchViewControllerLegendTest, ATabletPagesThirdItemStandsClearOfTheRow) {
    const fnd::DeviceIdiom idiom = fnd::Device::idiom();
    fnd::ScopeGuard restoreIdiom([idiom] { fnd::Device::setIdiom(idiom); });
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    screen_->view();
    // Both map layers are hidden so that "customize" yields pages of symbols and texts only. A
    // scale page would not have the six items counted below.
    app_->userDefaults()->setObject("sst_layer", 1);
    app_->userDefaults()->setObject("radar_layer", 1);
    for (const char* mode : {"wind_obs", "nowcast", "customize"}) {
        screen_->setMode(mode);
        const auto pages = screen_->legendLayer().pagesForMode();
        for (std::size_t index = 0; index < pages.size(); ++index) {
            SCOPED_TRACE(std::string(mode) + " page " + std::to_string(index + 1));
            // Symbols and texts in reading order, framed in the page.
            std::vector<std::pair<std::shared_ptr<ui::View>, gfx::Rect>> items;
            // The page is walked level by level, because symbols and texts may sit inside nested
            // containers.
            std::vector<std::shared_ptr<ui::View>> pending{pages[index]};
            while (!pending.empty()) {
                const auto view = pending.front();
                pending.erase(pending.begin());
                if (std::dynamic_pointer_cast<ui::Label>(view) ||
                    std::dynamic_pointer_cast<ui::ImageView>(view)) {
                    // Frames of views with different parents cannot be compared directly, so each
                    // is converted to the page's coordinates first.
                    items.emplace_back(view, view->convertRectToView(view->bounds(), pages[index].get()));
                }
                pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
            }
            // Sorting by left edge gives the reading order. The pair check below depends on it, as
            // it takes the item right after a symbol to be that symbol's text.
            std::sort(items.begin(), items.end(),
                      [](const auto& a, const auto& b) { return a.second.minX() < b.second.minX(); });
            // Three symbols and three texts. The count also keeps the overlap check from passing
            // on a page where the walk found nothing.
            ASSERT_EQ(items.size(), 6u);
            // A symbol's own text may start under its right edge; nothing
            // else meets.
            for (std::size_t a = 0; a < items.size(); ++a) {
                for (std::size_t b = a + 1; b < items.size(); ++b) {
                    // With symbols and texts alternating, six items make 15 pairs. The pairs 0-1,
                    // 2-3 and 4-5 are a symbol with its own text and are skipped, which leaves 12
                    // that must not overlap. A text and the next symbol, such as 1-2, are checked.
                    const bool ownText =
                        b == a + 1 && std::dynamic_pointer_cast<ui::ImageView>(items[a].first);
                    if (ownText) {
                        continue;
                    }
                    EXPECT_FALSE(items[a].second.intersects(items[b].second))
                        << items[a].first->description() << " meets " << items[b].first->description();
                }
            }
        }
    }
}

TEST_F(MapSearchViewControllerLegendTest, TheBarShowsTheFirstPageAndSwipesTurnThePages) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 7);
    ASSERT_TRUE(legendShown());
    const auto& bar = screen_->legendLayer().bar();
    EXPECT_EQ(bar->superview(), screen_->view());
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 0, screen_->map()->bounds().width(), 44));
    EXPECT_EQ(bar->backgroundColor(), gfx::Color::blackColor());
    // A copy of the list, so the later checks compare the shown page by identity with the pages
    // built at this point.
    const auto pages = screen_->legendLayer().pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(screen_->legendLayer().pageControl()->numberOfPages(), 3);
    EXPECT_EQ(screen_->legendLayer().pageControl()->currentPage(), 0);
    const auto& pager = screen_->legendLayer().pager();
    const double width = pager->bounds().width();
    // The pager's content is as wide as all pages together, though the shown page is a child of
    // the bar and not of the pager. The scroll offset serves to choose which page the bar
    // displays.
    EXPECT_EQ(pager->contentSize(), gfx::Size(3 * width, 44));
    EXPECT_EQ(shownPage(), pages[0]);
    EXPECT_EQ(bar->subviews().front(), pages[0]) << "the page lies under the pager";
    // Last in subview order means on top, so the close button is not covered by the pager.
    EXPECT_EQ(bar->subviews().back()->accessibilityLabel(), "close_legend");

    // The displayed page and the page control's dot are separate state, so both are expected for
    // each offset. An offset of 3 widths would be page 3, one past the last index 2, and -0.9
    // widths is nearest to page -1; both must stay within 0 to 2.
    struct Swipe {
        const char* name;
        double offset;
        std::size_t shown;
        std::int64_t indicator;
    };
    const Swipe swipes[] = {
        {"to the second page", width, 1, 1},
        {"to the third", 2 * width, 2, 2},
        {"past the last keeps the last", 3 * width, 2, 2},
        {"back to the first", 0, 0, 0},
        {"before the first keeps it", -0.9 * width, 0, 0},
    };
    for (const Swipe& swipe : swipes) {
        SCOPED_TRACE(swipe.name);
        pager->setContentOffset({swipe.offset, 0});
        // Work queued by the scroll has to run before the page and the dot are read.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(shownPage(), pages[swipe.shown]);
        EXPECT_EQ(screen_->legendLayer().pageControl()->currentPage(), swipe.indicator);
        // Looking up the tag returns one view even if old pages were left behind, so the tagged
        // views are counted to prove that the former page was removed.
        EXPECT_EQ(std::count_if(bar->subviews().begin(), bar->subviews().end(),
                                [](const auto& view) { return view->tag() == 999; }),
                  1);
    }

    // While the flag is up the pager's scrolling is not read; the end of a
    // deceleration lowers it, and a user's swipe then ends on a page.
    screen_->legendLayer().setPageControlUsed(true);
    pager->scrollByUser({width * 1.2, 0});
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(screen_->legendLayer().pageControlUsed());
    EXPECT_EQ(shownPage(), pages[0]);
    pager->scrollByUser({width * 2.3, 0});
    fnd::MainLoop::main().runPending();
    // The swipe was not a whole number of widths, yet the offset must rest exactly on a page
    // boundary.
    EXPECT_EQ(pager->contentOffset().x, 2 * width);
    EXPECT_EQ(shownPage(), pages[2]);
    EXPECT_EQ(screen_->legendLayer().pageControl()->currentPage(), 2);

    // No page's text runs under the close button.
    const auto closeLeft = bar->subviews().back()->frame().minX();
    for (std::size_t index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        // Only the shown page hangs in the bar, so a page must be turned to before its labels can
        // be measured in the bar's coordinates.
        pager->setContentOffset({static_cast<double>(index) * width, 0});
        fnd::MainLoop::main().runPending();
        std::vector<std::shared_ptr<ui::View>> pending{shownPage()};
        while (!pending.empty()) {
            const auto view = pending.back();
            pending.pop_back();
            pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
            if (const auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
                // The label's right edge is converted to the bar's coordinates. Touching the
                // button's left edge is still allowed.
                EXPECT_LE(label->convertPointToView({label->bounds().width(), 0}, bar.get()).x, closeLeft)
                    << label->text();
            }
        }
    }
    // A map narrower than the screen (a tablet's beside the advertising
    // tower) keeps the close button on its bar.
    gfx::Rect narrower = screen_->map()->frame();
    narrower.size.width -= 160;
    screen_->map()->setFrame(narrower);
    // The legend is laid out again for the new map width, and the bar and its button are fetched
    // afresh after that.
    screen_->legendLayer().refresh();
    const auto closeButton = screen_->legendLayer().bar()->subviews().back();
    // The button must end at least 10 points before the map's right edge and start no more than 60
    // points from it. On a map 200 points wide it lies between 140 and 190.
    EXPECT_LE(closeButton->frame().maxX(), narrower.width() - 10);
    EXPECT_GE(closeButton->frame().minX(), narrower.width() - 60);
}

TEST_F(MapSearchViewControllerLegendTest, ClosingKeepsTheLegendHiddenUntilTheMenuTurnsItOn) {
    const auto defaults = app_->userDefaults();
    // The rest of the test relies on this starting state. In this setting 1 means closed, while 0
    // or no value means on.
    ASSERT_FALSE(defaults->objectForKey("legend_setting_key")) << "no stored value: the legend is on";
    showScreen(MapSearchViewController::kModeNowcast, 54.0, 8.0, 7);
    ASSERT_TRUE(legendShown());
    const auto hint = screen_->helperInfoView();
    ASSERT_TRUE(hint && hint->superview()) << "the nowcast map's tap hint";
    EXPECT_EQ(hint->frame().minY(), screen_->legendLayer().bar()->frame().maxY()) << "the hint lies under the bar";

    ui::Driver driver(window_);
    ASSERT_TRUE(driver.tapAccessibilityLabel("close_legend"));
    EXPECT_EQ(defaults->integerForKey("legend_setting_key"), 1);
    EXPECT_FALSE(legendShown());
    EXPECT_EQ(hint->frame().minY(), 0) << "with the bar gone the hint moves up";
    // A second settings object is opened on the same file, so the value is read back from storage
    // and not from the memory of the first.
    EXPECT_EQ(fnd::SettingsSuite(defaults->filePath()).integerForKey("legend_setting_key"), 1)
        << "written to storage";

    // Refreshing must respect the stored 1 and not bring the bar back.
    screen_->legendLayer().refresh();
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(legendShown());
    EXPECT_TRUE(screen_->legendLayer().pages().empty()) << "a closed legend builds no pages";

    // The options menu's legend row: a number is no command; the text is.
    defaults->setObject("legend_setting_key", 0);
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", 7);
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(legendShown());
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "ToggleLegend");
    // Checked between posting and running the loop, which pins down that the message is handled
    // later and not inside the post call.
    EXPECT_FALSE(legendShown()) << "applied on the next main-queue turn";
    fnd::MainLoop::main().runPending();
    EXPECT_TRUE(legendShown());
    EXPECT_EQ(screen_->legendLayer().pages().size(), 3u);

    // Modes without pages hide the bar even with the legend on.
    screen_->setMode(MapSearchViewController::kModeSatellite);
    screen_->legendLayer().refresh();
    EXPECT_FALSE(legendShown());
}

TEST_F(MapSearchViewControllerLegendTest, TheColourScaleComesFromTheServerForTheScreensWidth) {
    app_->userDefaults()->setObject("units_wind_speed", 1);
    // The token holds a space and an ampersand, so a missing escape would break the query apart
    // and a double one would show up in the raw text.
    app_->userDefaults()->setObject("tl_token", "tok en&1");
    showScreen(MapSearchViewController::kModeRadar, 54.0, 8.0, 7);
    ASSERT_TRUE(legendShown());
    ASSERT_EQ(screen_->legendLayer().pages().size(), 1u);
    const auto page = std::dynamic_pointer_cast<AsyncImageView>(screen_->legendLayer().pages().front());
    ASSERT_TRUE(page);
    // The image starts 3 points down and is 40 high, so it ends at 43 within the bar's 44. It
    // stops 25 points short of the pager's width.
    EXPECT_EQ(page->frame(), gfx::Rect(0, 3, screen_->legendLayer().pager()->bounds().width() - 25, 40));
    // The image arrives asynchronously. Waiting for it ensures that the request has been made
    // before the recorded ones are read.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return page->image() != nullptr; }));

    const auto request = server().recordedRequests(kLegendPath).back();
    // The requested width comes from the screen's whole view less 20 points, not from the narrower
    // frame checked above, and is multiplied by the device scale to give pixels.
    const auto wholeWidth = static_cast<int>(screen_->view()->bounds().width());
    const int scale = static_cast<int>(fnd::Device::scale());
    // Compared as an ordered list, so the order of the parameters counts as well as their values.
    // The wind unit setting of 1 is expected to come out as "kts".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"legend", "radar-reflect"},
        {"width", std::to_string((wholeWidth - 20) * scale)},
        {"height", std::to_string(40 * scale)},
        {"units_wind", "kts"},
        {"units_temp", "c"},
        {"color_bg", "transparent"},
        {"color_font", "ffffff"},
        {"font_size", "16"},
        {"image_format", "png"},
        {"tl_token", "tok en&1"},
    };
    EXPECT_EQ(request.queryPairs, expected);
    // The decoded pairs alone would not show how the token travelled. Escaped twice, the space
    // would appear as %2520.
    EXPECT_NE(request.rawQuery.find("tl_token=tok%20en%261"), std::string::npos) << "escaped once";
    EXPECT_EQ(page->image()->pixelWidth(), (wholeWidth - 20) * scale);

    // A phone of scale 2 with a view 375 points wide asks for 710 by 80.
    const std::string url = MapLegendLayer::imageURL("sst", 375.4, 2, false, {"mph", "f", "mi"}, "");
    EXPECT_NE(url.find("legend=sst&width=710&height=80&units_wind=mph&units_temp=f&"), std::string::npos)
        << url;
    // With the fourth argument true the font size is 20, against 16 in the request above. The
    // ampersands on both sides make the match exact.
    EXPECT_NE(MapLegendLayer::imageURL("wind", 1024, 1, true, {"kph", "c", "km"}, "").find("&font_size=20&"),
              std::string::npos);
}

TEST_F(MapSearchViewControllerLegendTest, AScaleThatCannotLoadLeavesItsPageEmpty) {
    // Set before the screen is shown, because showing it starts the request.
    server().injectFault(kLegendPath, {.httpStatus = 500});
    showScreen(MapSearchViewController::kModeSst, 54.0, 8.0, 7);
    ASSERT_TRUE(legendShown()) << "the bar stays, black";
    const auto page = std::dynamic_pointer_cast<AsyncImageView>(screen_->legendLayer().pages().front());
    ASSERT_TRUE(page);
    ASSERT_TRUE(settle());
    // The image is also null while loading is under way, so the check below means something only
    // once the connection is gone.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !page->connection(); }));
    EXPECT_FALSE(page->image());
}

} // namespace map_search_view_controller_legend_test
