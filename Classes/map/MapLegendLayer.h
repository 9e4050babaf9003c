#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ReplyScope.h"

namespace ui {
class PageControl;
class ScrollView;
class ScrollViewDelegate;
class View;
} // namespace ui
class MapLayerHost;
struct UnitWords;

// The legend bar at the top of the map: one page at a time of the symbols
// and colour scales the mode shows, paged by swipes. The pages follow the
// mode, the device, the layers shown and the wind unit, and are built anew
// at each refresh; the setting "legend_setting_key" 1 means the user closed
// the bar. A page shown late (after the swipe or the bar's install) belongs
// to the bar it was meant for: a new bar drops it.
//
// Main thread only.
class MapLegendLayer : public std::enable_shared_from_this<MapLegendLayer> {
public:
    using Pages = std::vector<std::shared_ptr<ui::View>>;
    // One symbol of a legend page and its text.
    struct Item;

    explicit MapLegendLayer(MapLayerHost& host);
    ~MapLegendLayer();
    MapLegendLayer(const MapLegendLayer&) = delete;
    MapLegendLayer& operator=(const MapLegendLayer&) = delete;

    // The colour scale's address for a screen view `viewWidth` points wide,
    // its values in the user's wind and temperature units; every value is
    // escaped as one query component.
    static std::string imageURL(const std::string& legend, double viewWidth, double screenScale, bool tablet,
                                const UnitWords& units, const std::string& token);

    // The pages the present mode, device and layers show.
    Pages pagesForMode();
    // A page showing the server's colour scale `legend` ("wind", "air-temp",
    // "pressure", "radar-reflect", "sst"), loaded when the page is built.
    std::shared_ptr<ui::View> scalePage(const std::string& legend);
    std::shared_ptr<ui::View> nowcastEnabledView();
    std::shared_ptr<ui::View> allStationsEnabledViewSplit1();
    std::shared_ptr<ui::View> allStationsEnabledViewSplit2();
    std::shared_ptr<ui::View> allStationsEnabledViewSplit3();
    std::shared_ptr<ui::View> allStationsEnabledViewSplit4();
    std::shared_ptr<ui::View> weatherStationEnabledViewIpad1();
    std::shared_ptr<ui::View> weatherStationEnabledViewIpad2();
    std::shared_ptr<ui::View> nowcastEnabledViewCombinedIpad1();
    std::shared_ptr<ui::View> nowcastEnabledViewCombinedIpad2();
    std::shared_ptr<ui::View> allStationsEnabledViewCombinedIpad1();
    std::shared_ptr<ui::View> allStationsEnabledViewCombinedIpad2();

    // A new bar for the present pages, not yet installed, showing `page`
    // (the first page when the bar has no such page).
    std::shared_ptr<ui::View> makeBar(std::int64_t page = 0);
    // Builds the pages and the bar anew (a change of mode, unit or layers).
    void refresh();
    // Shows or hides the bar by the setting and the pages there are.
    void updateVisibility();
    void hide();
    // The close button: the bar stays closed until the user opens it again.
    void close();

    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView);

    const std::shared_ptr<ui::View>& bar() const { return legendView_; }
    const Pages& pages() const { return legendArray_; }
    const std::shared_ptr<ui::ScrollView>& pager() const { return scrollView_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    bool pageControlUsed() const { return pageControlUsed_; }
    void setPageControlUsed(bool used) { pageControlUsed_ = used; }

private:
    std::shared_ptr<ui::View> legendRow(const Item& first, const Item& second, bool labelsOverlapSymbols,
                                        bool secondSymbolLowered);
    std::shared_ptr<ui::View> legendTabletPage(const std::shared_ptr<ui::View>& row, const Item& third);
    void showLegendPage(const std::shared_ptr<ui::View>& bar, const std::shared_ptr<ui::View>& page);
    // Shows the page the pager stands on, in the page control and the bar.
    void showPageOf(const ui::ScrollView& pager);

    MapLayerHost& host_;
    fnd::ReplyScope replies_;
    std::shared_ptr<ui::View> legendView_;
    Pages legendArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    bool pageControlUsed_ = false;
    // The mode the installed bar's pages are for.
    std::string barMode_;
    std::shared_ptr<ui::ScrollViewDelegate> legendScrollDelegate_;
};
