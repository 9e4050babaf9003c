/*
 * Draws the legend bar over the map: pages of marker symbols with texts, or colour scales fetched
 * from the server, chosen by display mode and settings. refresh builds the bar; updateVisibility
 * rebuilds the page list and shows or hides the bar by the stored setting. The pager holds no
 * content of its own: its offset picks an entry of legendArray_, which showLegendPage swaps in
 * behind it. Swaps run later on the main loop through replies_, which refresh renews before
 * building. A different number of pages needs refresh, since makeBar alone sets the pager's
 * extent.
 */
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/controls/AsyncImageView.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapLegendLayer.h"
#include "Classes/map/MapLegendScrollDelegate.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr const char* kLegendSettingKey = "legend_setting_key";
// Any other stored value counts as open, see updateVisibility.
constexpr std::int64_t kLegendClosed = 1;
constexpr double kLegendBarHeight = 44;
constexpr double kLegendSymbolSide = 30;
constexpr double kLegendSymbolTop = 5;
constexpr double kLegendLoweredSymbolTop = 12;
// Rows are laid out at this width whatever the screen, so the close button's room is counted back
// from 320 and leaves the texts 288 points.
constexpr double kLegendRowWidth = 320;
// A starting width only: legendLabel fits the frame to the words, so whatever follows a text must
// read the label's frame instead of adding 150.
constexpr double kLegendFirstLabelWidth = 150;
constexpr double kLegendSymbolOverlap = 5;
constexpr double kLegendItemGap = 10;
constexpr double kLegendTabletBoxWidth = 160;
constexpr double kLegendTabletBoxOverlap = 50;
// Serves to centre a tablet page; the page itself is as wide as the map.
constexpr double kLegendTabletPageWidth = 340;
// The right end of a phone's bar that the close button takes.
constexpr double kLegendCloseRoom = 32;
// The pages on screen carry this tag, so that a swap finds the one to replace.
constexpr int kLegendPageTag = 999;
// The symbols point the way the map's markers do at rest.
constexpr double kLegendSymbolTurn = 3.490658503988659;

// These texts go to LocalizedStrings as they stand, so a changed word here changes what is looked
// up there too.
const char* const kLegendStationsText = "Weather Station";
const char* const kLegendOwnNetworkText = "Tallomir Station";
const char* const kLegendNowcastText = "Nowcast Spot";
const char* const kLegendLateText = "Late Station (> 90 min)";
const char* const kLegendNoDirectionText = "Wind Direction Unavailable";
const char* const kLegendDownText = "Down Station";
const char* const kLegendPointsText = "Points of Interest";

// Makes a text as wide as its translated words, at the left edge of the given frame; the frame's
// width does not survive the fitting.
std::shared_ptr<ui::Label> legendLabel(const gfx::Rect& frame, const char* englishText) {
    auto label = fnd::make<ui::Label>(frame);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 11));
    label->setText(fnd::LocalizedStrings::localizedString(englishText));
    label->sizeToFit();
    gfx::Rect fitted = label->frame();
    // Fitting also shrinks the height, so the full bar height is put back.
    fitted.size.height = kLegendBarHeight;
    label->setFrame(fitted);
    return label;
}

void narrowLabel(ui::Label& label, double width) {
    gfx::Rect frame = label.frame();
    frame.size.width = width;
    label.setFrame(frame);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.6);
}

// A phone's row spans the whole bar: rather than run under the close button,
// both texts shrink, each by its share of the room missing.
void keepClearOfCloseButton(ui::Label& firstLabel, ui::View& secondSymbol, ui::Label& secondLabel) {
    // Works in the row's own coordinates. A second text ending at 300 overflows by 12, since the
    // limit is 320 - 32 = 288. The test on the widths keeps the division below from meeting zero
    // when both texts are empty.
    const double overflow = secondLabel.frame().maxX() - (kLegendRowWidth - kLegendCloseRoom);
    const double widths = firstLabel.frame().width() + secondLabel.frame().width();
    if (overflow <= 0 || widths <= 0) {
        return;
    }
    // Must be worked out before either text is narrowed. With texts 100 and 140 wide and an
    // overflow of 12, the first gives up 12 * 100 / 240 = 5 and the second the other 7.
    const double firstShare = overflow * firstLabel.frame().width() / widths;
    narrowLabel(firstLabel, firstLabel.frame().width() - firstShare);
    // The second symbol and its text move left by what the first text gave up, which keeps the gap
    // between the two entries. In the example the second text then ends at 295, and losing its own
    // 7 brings it to 288.
    for (ui::View* moved : {&secondSymbol, static_cast<ui::View*>(&secondLabel)}) {
        gfx::Rect frame = moved->frame();
        frame.origin.x -= firstShare;
        moved->setFrame(frame);
    }
    narrowLabel(secondLabel, secondLabel.frame().width() - (overflow - firstShare));
}

// With both margins flexible, a row or page keeps its place relative to the middle as the bar's
// width changes.
const ui::AutoresizingMask kLegendSideMargins =
    ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin;
const ui::AutoresizingMask kLegendStretch =
    ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleRightMargin;

} // namespace

// The host is held by reference, so it must outlive the layer.
MapLegendLayer::MapLegendLayer(MapLayerHost& host) : host_(host) {}

MapLegendLayer::~MapLegendLayer() = default;

// One legend entry: the image's name, the English text and whether the symbol is rotated. The
// strings are borrowed, not copied; the entries here use literals, which last as long as the
// program.
struct MapLegendLayer::Item {
    const char* image;
    const char* text;
    bool turned;
};

// ---- pages ----------------------------------------------------------------------------

namespace {

std::shared_ptr<ui::ImageView> legendSymbol(const MapLegendLayer::Item& item, double x, double y) {
    auto symbol = fnd::make<ui::ImageView>(gfx::Rect(x, y, kLegendSymbolSide, kLegendSymbolSide));
    symbol->setImage(gfx::Image::named(item.image));
    if (item.turned) {
        // The angle is in radians and equals 200 degrees.
        symbol->setTransform(gfx::AffineTransform::rotation(kLegendSymbolTurn));
    }
    return symbol;
}

} // namespace

std::shared_ptr<ui::View> MapLegendLayer::legendRow(const Item& first, const Item& second,
                                                    bool labelsOverlapSymbols, bool secondSymbolLowered) {
    // Places two entries from left to right, each position taken from the frame of the part before
    // it, because the fitted width of a text depends on its language. The overlap pulls a text 5
    // points back over its symbol.
    auto row = fnd::make<ui::View>(gfx::Rect(0, 0, kLegendRowWidth, kLegendBarHeight));
    const auto screenView = host_.loadedView();
    // Centres the row on the screen: in a view 375 wide the centre is 187.5, so the row starts at
    // 27.5. On a tablet legendTabletPage sets the position instead.
    if (!fnd::Device::isTablet() && screenView) {
        row->setCenter({screenView->center().x, kLegendBarHeight / 2});
    }
    row->setAutoresizingMask(kLegendSideMargins);

    const double overlap = labelsOverlapSymbols ? kLegendSymbolOverlap : 0;
    auto firstSymbol = legendSymbol(first, 0, kLegendSymbolTop);
    auto firstLabel = legendLabel(
        {firstSymbol->frame().maxX() - overlap, 0, kLegendFirstLabelWidth, kLegendBarHeight}, first.text);
    auto secondSymbol = legendSymbol(second, firstLabel->frame().maxX() + kLegendItemGap,
                                     secondSymbolLowered ? kLegendLoweredSymbolTop : kLegendSymbolTop);
    // A lowered symbol starts at 12 instead of 5, and its text does not overlap it, even when the
    // first text does.
    const double secondOverlap = secondSymbolLowered ? 0 : overlap;
    auto secondLabel = legendLabel(
        {secondSymbol->frame().maxX() - secondOverlap, 0, kLegendFirstLabelWidth, kLegendBarHeight},
        second.text);
    // Comes after all four frames are final, since it measures where the second text ends.
    if (!fnd::Device::isTablet()) {
        keepClearOfCloseButton(*firstLabel, *secondSymbol, *secondLabel);
    }
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{firstSymbol, firstLabel,
                                                                             secondSymbol, secondLabel}) {
        row->addSubview(part);
    }
    return row;
}

std::shared_ptr<ui::View> MapLegendLayer::legendTabletPage(const std::shared_ptr<ui::View>& row,
                                                           const Item& third) {
    // Adds a third entry to a finished two-entry row. The row becomes a child of the new page, so
    // callers pass a freshly built one.
    const auto& map = host_.map();
    const double width = map ? map->bounds().width() : kLegendRowWidth;
    auto page = fnd::make<ui::View>(gfx::Rect(0, 0, width, kLegendBarHeight));
    gfx::Rect rowFrame = row->frame();
    rowFrame.origin.x = 0;
    row->setFrame(rowFrame);
    page->addSubview(row);

    // The box takes the row's empty end, but starts clear of the row's last
    // text, whose width its words give.
    double rowContentEnd = rowFrame.minX();
    for (const auto& part : row->subviews()) {
        rowContentEnd = std::max(rowContentEnd, rowFrame.minX() + part->frame().maxX());
    }
    // The box normally starts at 320 - 50 = 270. If the row's last text ends at 300, it starts at
    // 310 instead, so that long translations do not run into it.
    const double boxLeft =
        std::max(rowFrame.maxX() - kLegendTabletBoxOverlap, rowContentEnd + kLegendItemGap);
    auto box = fnd::make<ui::View>(gfx::Rect(boxLeft, 0, kLegendTabletBoxWidth, kLegendBarHeight));
    box->setAutoresizingMask(kLegendSideMargins);
    auto symbol = legendSymbol(third, 0, kLegendSymbolTop);
    box->addSubview(symbol);
    box->addSubview(legendLabel(
        {symbol->frame().maxX() - kLegendSymbolOverlap, 0, kLegendFirstLabelWidth, kLegendBarHeight},
        third.text));
    page->addSubview(box);

    // Moves just the origin: on a map 1024 wide the page starts at (1024 - 340) / 2 = 342. The row
    // and box positions above are relative to the page and stay as they are.
    gfx::Rect pageFrame = page->frame();
    pageFrame.origin.x = (width - kLegendTabletPageWidth) / 2;
    page->setFrame(pageFrame);
    return page;
}

std::shared_ptr<ui::View> MapLegendLayer::nowcastEnabledView() {
    return legendRow({"ws_square", kLegendStationsText, false}, {"tl_square", kLegendOwnNetworkText, false},
                     false, false);
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewSplit1() {
    return legendRow({"cell_arrow_standard", kLegendStationsText, true},
                     {"cell_arrow_premium", kLegendOwnNetworkText, true}, true, false);
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewSplit2() {
    return legendRow({"cell_arrow_nowcast", kLegendNowcastText, true},
                     {"cell_arrow_late", kLegendLateText, true}, true, false);
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewSplit3() {
    return legendRow({"cell_dot_pdd", kLegendNoDirectionText, true},
                     {"cell_down_standard", kLegendDownText, false}, true, true);
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewSplit4() {
    return legendRow({"vs_square", kLegendPointsText, false}, {"cell_arrow_late", kLegendLateText, true},
                     true, false);
}

std::shared_ptr<ui::View> MapLegendLayer::weatherStationEnabledViewIpad1() {
    return legendTabletPage(allStationsEnabledViewSplit1(), {"vs_square", kLegendPointsText, false});
}

std::shared_ptr<ui::View> MapLegendLayer::weatherStationEnabledViewIpad2() {
    return legendTabletPage(allStationsEnabledViewSplit3(), {"cell_arrow_late", kLegendLateText, true});
}

std::shared_ptr<ui::View> MapLegendLayer::nowcastEnabledViewCombinedIpad1() {
    return legendTabletPage(nowcastEnabledView(), {"cell_arrow_nowcast", kLegendNowcastText, true});
}

// Has the same contents as the second tablet page of the other two station modes. Each is built by
// its own method, so a change to one does not reach the others.
std::shared_ptr<ui::View> MapLegendLayer::nowcastEnabledViewCombinedIpad2() {
    return legendTabletPage(allStationsEnabledViewSplit3(), {"cell_arrow_late", kLegendLateText, true});
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewCombinedIpad1() {
    return legendTabletPage(allStationsEnabledViewSplit1(), {"cell_arrow_nowcast", kLegendNowcastText, true});
}

std::shared_ptr<ui::View> MapLegendLayer::allStationsEnabledViewCombinedIpad2() {
    return legendTabletPage(allStationsEnabledViewSplit3(), {"cell_arrow_late", kLegendLateText, true});
}

// ---- the server's colour scales ---------------------------------------------------------

std::string MapLegendLayer::imageURL(const std::string& legend, double viewWidth, double screenScale,
                                     bool tablet, const UnitWords& units, const std::string& token) {
    // The server draws in pixels, so both sizes are multiplied by the whole part of the screen
    // scale. A view 375.5 wide at scale 2 asks for (375 - 20) * 2 = 710 by 80 pixels.
    const auto wholeScale = static_cast<std::int64_t>(std::floor(screenScale));
    const auto wholeWidth = static_cast<std::int64_t>(std::trunc(viewWidth));
    const fnd::UrlEscape::Pairs query = {
        {"legend", legend},
        {"width", std::to_string((wholeWidth - 20) * wholeScale)},
        {"height", std::to_string(wholeScale * 40)},
        {"units_wind", units.windSpeed},
        // The sea and air temperature scales are drawn in it.
        {"units_temp", units.temperature},
        {"color_bg", "transparent"},
        {"color_font", "ffffff"},
        {"font_size", tablet ? "20" : "16"},
        {"image_format", "png"},
        {"tl_token", token},
    };
    return fnd::AppConfig::serverBaseAddress() + "krengine/rest/map/getLegend?" +
           fnd::UrlEscape::buildQuery(query);
}

std::shared_ptr<ui::View> MapLegendLayer::scalePage(const std::string& legend) {
    // The frame depends on the current pager: one 320 wide gives a page of 295. Before the first
    // bar exists the width counts as 0, which is why refresh builds the pages again once makeBar
    // has set scrollView_.
    const double pagerWidth = scrollView_ ? scrollView_->bounds().width() : 0;
    auto page = AsyncImageView::initWithFrame({0, 3, pagerWidth - 25, 40});
    const auto screenView = host_.loadedView();
    const double viewWidth = screenView ? screenView->bounds().width() : 0;
    const auto api = KRAPI::sharedKRAPI();
    const std::string url =
        imageURL(legend, viewWidth, fnd::Device::scale(), fnd::Device::isTablet(),
                 UnitWords::fromSettings(*KRAPI::userDefaults()), api->settingsTextForKey("tl_token"));
    fnd::Log::info(fnd::format("%@", url));
    page->loadImageFromURL(url);
    return page;
}

MapLegendLayer::Pages MapLegendLayer::pagesForMode() {
    // Builds new views at every call, and scale pages start their image load right away. An empty
    // result means the mode has nothing to explain, and updateVisibility then hides the bar.
    const bool tablet = fnd::Device::isTablet();
    const auto defaults = host_.settings();
    const std::string mode = host_.mode();
    if (mode == MapSearchViewController::kModeWindObs) {
        if (tablet) {
            return {weatherStationEnabledViewIpad1(), weatherStationEnabledViewIpad2()};
        }
        return {allStationsEnabledViewSplit1(), allStationsEnabledViewSplit4(),
                allStationsEnabledViewSplit3()};
    }
    if (mode == MapSearchViewController::kModeCustomize) {
        Pages shown;
        // The marker symbols explain markers; a map without stations and
        // nowcast spots (a saved radar or sea-temperature map) shows only
        // its layers' scales.
        const bool markersShown = defaults->integerForKey("weather_stations") == 0 ||
                                  defaults->integerForKey("virtual_stations") == 0;
        // In these settings 0 means shown, so either stations or nowcast spots at 0 bring in the
        // marker pages.
        if (markersShown && tablet) {
            shown = {allStationsEnabledViewCombinedIpad1(), allStationsEnabledViewCombinedIpad2()};
        } else if (markersShown) {
            shown = {allStationsEnabledViewSplit1(), allStationsEnabledViewSplit2(),
                     allStationsEnabledViewSplit3()};
        }
        // Scales follow the marker pages, sea temperature before radar. A phone with markers and
        // both layers on gets 3 + 1 + 1 = 5 pages; with everything off the list stays empty.
        if (defaults->integerForKey("sst_layer") == 0) {
            shown.push_back(scalePage("sst"));
        }
        if (defaults->integerForKey("radar_layer") == 0) {
            shown.push_back(scalePage("radar-reflect"));
        }
        return shown;
    }
    if (mode == MapSearchViewController::kModeNowcast) {
        if (tablet) {
            return {nowcastEnabledViewCombinedIpad1(), nowcastEnabledViewCombinedIpad2()};
        }
        return {nowcastEnabledView(), allStationsEnabledViewSplit2(), allStationsEnabledViewSplit3()};
    }
    if (MapSearchViewController::isForecastMode(mode)) {
        // The plain forecast map always shows wind.
        if (mode == MapSearchViewController::kModeWindForecast) {
            // Written before the read below, so this mode reaches the wind case whatever was
            // stored. The value stays in the settings after the mode is left.
            defaults->setObject("active_model_parameter_setting", 1);
            defaults->synchronize();
        }
        const std::int64_t parameter = defaults->integerForKey("active_model_parameter_setting");
        fnd::Log::info(fnd::format("parameter: %@", parameter));
        switch (parameter) {
        case 1:
            return {scalePage("wind")};
        case 5:
            return {scalePage("air-temp")};
        case 4:
            return {scalePage("pressure")};
        // A parameter without a scale gives no page, and so no bar.
        default:
            return {};
        }
    }
    if (mode == MapSearchViewController::kModeRadar) {
        return {scalePage("radar-reflect")};
    }
    if (mode == MapSearchViewController::kModeSst) {
        return {scalePage("sst")};
    }
    return {};
}

// ---- the bar ------------------------------------------------------------------------------

void MapLegendLayer::showLegendPage(const std::shared_ptr<ui::View>& bar,
                                    const std::shared_ptr<ui::View>& page) {
    page->setAutoresizingMask(kLegendSideMargins);
    page->setTag(kLegendPageTag);
    // Found by tag and not through legendArray_, because the list may have been rebuilt since this
    // page was put in. Removing the old page first keeps a single tagged page in the bar.
    if (const auto shown = bar->viewWithTag(kLegendPageTag)) {
        shown->removeFromSuperview();
    }
    // At the back, so the clear page indicator, the pager and the close button stay in front of
    // it.
    bar->insertSubview(page, 0);
}

std::shared_ptr<ui::View> MapLegendLayer::makeBar(std::int64_t page) {
    // Builds the bar from legendArray_ as it stands: the number of pages fixed here sets the
    // indicator and the pager's extent. The bar is returned to the caller, while scrollView_ and
    // pageControl_ are switched to the new controls.
    const auto& map = host_.map();
    const auto screenView = host_.loadedView();
    const double width = map ? map->bounds().width() : (screenView ? screenView->bounds().width() : 0);
    auto bar = fnd::make<ui::View>(gfx::Rect(0, 0, width, kLegendBarHeight));
    bar->setBackgroundColor(gfx::Color::blackColor());
    bar->setAutoresizingMask(kLegendStretch);

    const auto pages = static_cast<std::int64_t>(legendArray_.size());
    // A page past the end falls back to the first, as when the remembered page was 2 and the list
    // now has two entries.
    page = page < pages ? page : 0;
    if (!legendArray_.empty()) {
        // The caller installs the bar first; the page shown is the one of the
        // page list as it stands then.
        const std::weak_ptr<ui::View> weakBar = bar;
        // The bar is held weakly, so a waiting post does not keep a replaced bar alive. The index
        // is checked again because the list can change before the post runs.
        fnd::MainLoop::main().post(replies_.bind([this, weakBar, page] {
            const auto shownBar = weakBar.lock();
            if (shownBar && static_cast<std::size_t>(page) < legendArray_.size()) {
                showLegendPage(shownBar, legendArray_[static_cast<std::size_t>(page)]);
            }
        }));
    }

    auto indicator = fnd::make<ui::PageControl>(gfx::Rect(0, 28, width, 20));
    indicator->setBackgroundColor(gfx::Color::clearColor());
    indicator->setAutoresizingMask(kLegendStretch);
    indicator->setNumberOfPages(pages);
    indicator->setCurrentPage(page);
    indicator->setAccessibilityLabel("legend_pages");
    // It only shows the page: the pager in front of it turns the pages.
    indicator->setUserInteractionEnabled(false);
    bar->addSubview(indicator);

    // Lies over the page and takes the swipes. It has no subviews: a swipe moves just its offset,
    // and the page behind is exchanged when the offset passes a page's middle.
    auto pager = fnd::make<ui::ScrollView>(bar->frame());
    pager->setBackgroundColor(gfx::Color::clearColor());
    pager->setAutoresizingMask(kLegendStretch);
    pager->setPagingEnabled(true);
    // Three pages on a bar 320 wide give an extent of 960, and page 2 opens at offset 640.
    pager->setContentSize({static_cast<double>(pages) * width, pager->bounds().height()});
    pager->setShowsHorizontalScrollIndicator(false);
    pager->setShowsVerticalScrollIndicator(false);
    pager->setScrollsToTop(false);
    pager->setContentOffset({static_cast<double>(page) * width, 0});
    // Made once and shared by later bars. It gets a weak reference, since the layer owns it and a
    // strong one would form a cycle.
    if (!legendScrollDelegate_) {
        legendScrollDelegate_ = std::make_shared<MapLegendScrollDelegate>(weak_from_this());
    }
    // Set after the opening offset, so that placing the pager is not reported as a scroll.
    pager->setDelegate(legendScrollDelegate_);
    bar->addSubview(pager);

    const auto closeImage = gfx::Image::named("close_legend");
    const gfx::Size closeSize = closeImage ? closeImage->size() : gfx::Size{};
    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setBackgroundImage(closeImage, ui::ControlState::Normal);
    close->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    // By the bar's own width: on a tablet held sideways the map, and the bar
    // with it, leaves the screen's right edge to the advertising tower.
    close->setFrame({width - closeSize.width - 10, closeSize.height, closeSize.width, closeSize.height});
    close->setAccessibilityLabel("close_legend");
    // shared_from_this needs a layer already owned by a shared_ptr, so makeBar cannot run from the
    // constructor. The button is added last to stay above the pager, which would otherwise cover
    // it.
    close->addTarget(shared_from_this(), &MapLegendLayer::close, ui::ControlEvent::TouchUpInside);
    bar->addSubview(close);

    scrollView_ = pager;
    pageControl_ = indicator;
    return bar;
}

// ---- paging ---------------------------------------------------------------------------------

// The page is read once the pager has come to rest, after the layout that
// moved it: a pager that a turn widened is pulled back within its content
// (the page before the last then seems to show), and the turn's new bar,
// which drops this read, opens on the page the old one showed.
void MapLegendLayer::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // While the flag is set, scrolls change nothing; scrollViewDidEndDecelerating clears it.
    if (pageControlUsed_) {
        return;
    }
    const std::weak_ptr<ui::View> weakPager = scrollView.weak_from_this();
    fnd::MainLoop::main().post(replies_.bind([this, weakPager] {
        if (const auto pager = weakPager.lock()) {
            // The cast holds because the weak pointer was taken from a ScrollView.
            showPageOf(static_cast<const ui::ScrollView&>(*pager));
        }
    }));
}

void MapLegendLayer::showPageOf(const ui::ScrollView& pager) {
    // A pager without a width would make the division below meaningless.
    const double width = pager.bounds().width();
    if (width <= 0) {
        return;
    }
    // Rounds to the nearest page. At width 320, offset 150 gives floor(-0.03) + 1 = 0 and offset
    // 170 gives floor(0.03) + 1 = 1, so the change comes at 160.
    const auto page =
        static_cast<std::int64_t>(std::floor((pager.contentOffset().x - width / 2) / width)) + 1;
    if (pageControl_) {
        pageControl_->setCurrentPage(page);
    }
    if (!legendView_) {
        return;
    }
    const auto count = static_cast<std::int64_t>(legendArray_.size());
    // Pulling past the last page can give one page too many: with three pages, offset 800 yields
    // 3, which is taken back to 2. An empty list or a far pull to the left ends in a negative
    // index and changes nothing.
    const std::int64_t index = page >= count ? page - 1 : page;
    if (index < 0 || index >= count) {
        return;
    }
    const auto& shown = legendArray_[static_cast<std::size_t>(index)];
    shown->setUserInteractionEnabled(false);
    showLegendPage(legendView_, shown);
}

void MapLegendLayer::scrollViewDidEndDecelerating([[maybe_unused]] ui::ScrollView& scrollView) {
    pageControlUsed_ = false;
}

// ---- visibility --------------------------------------------------------------------------------

void MapLegendLayer::updateVisibility() {
    // The list is rebuilt only while the legend is open. The bar's controls are left alone, so
    // this suits an unchanged number of pages; refresh handles the rest.
    if (host_.settings()->integerForKey(kLegendSettingKey) != kLegendClosed) {
        legendArray_ = pagesForMode();
        if (legendView_) {
            legendView_->setHidden(false);
        }
    } else if (legendView_) {
        legendView_->setHidden(true);
    }
    // Comes after the setting is applied, so an open legend with no pages is hidden as well.
    if (legendArray_.empty() && legendView_) {
        legendView_->setHidden(true);
    }
    // Last, because the hint's place depends on whether the bar shows.
    host_.placeHelperInfoWindow();
}

void MapLegendLayer::close() {
    fnd::Log::info("close legend");
    const auto defaults = host_.settings();
    // Stored before updateVisibility, which reads the setting back to decide. The legend stays
    // closed until the setting changes.
    defaults->setObject(kLegendSettingKey, kLegendClosed);
    defaults->synchronize();
    updateVisibility();
}

void MapLegendLayer::hide() {
    // Hides the bar for now: the setting and the page list are untouched, so the next
    // updateVisibility may show it again.
    if (legendView_) {
        legendView_->setHidden(true);
    }
}

// A new bar drops what the old one still had to show. It opens on the page
// the old one showed while the mode and the number of pages stay (a turn,
// the map laid out again, the screen shown again), and on the first for
// other pages.
void MapLegendLayer::refresh() {
    const auto screenView = host_.loadedView();
    if (!screenView) {
        return;
    }
    // Must come before makeBar, whose own post would otherwise be dropped along with the old ones.
    replies_.renew();
    const std::string mode = host_.mode();
    // The old count and page are read before the list is cleared and makeBar replaces
    // pageControl_.
    const auto previousCount = static_cast<std::int64_t>(legendArray_.size());
    const std::int64_t previousPage = pageControl_ ? pageControl_->currentPage() : 0;
    legendArray_.clear();
    // This first pass fills the list, so that the page counts can be compared and makeBar knows
    // how many pages to lay out. With a closed legend the list stays empty and the bar is built
    // without pages.
    updateVisibility();
    const bool samePages =
        mode == barMode_ && static_cast<std::int64_t>(legendArray_.size()) == previousCount;
    if (legendView_) {
        legendView_->removeFromSuperview();
    }
    legendView_ = makeBar(samePages ? previousPage : 0);
    barMode_ = mode;
    host_.preconfigBarButtons();
    screenView->addSubview(legendView_);
    // The second pass hides the new bar if the legend is closed or empty, and otherwise rebuilds
    // the pages, so that scale pages take the new pager's width. The post from makeBar runs
    // afterwards and picks its page from this list.
    updateVisibility();
}
