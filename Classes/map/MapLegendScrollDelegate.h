#pragma once

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"

class MapSearchViewController;

// Hands the legend pager's scrolling to the map screen, which turns swipes
// into legend pages. The screen is not owned: the screen owns this.
//
// Main thread only.
class MapLegendScrollDelegate : public ui::ScrollViewDelegate {
public:
    explicit MapLegendScrollDelegate(std::weak_ptr<MapSearchViewController> screen);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    std::weak_ptr<MapSearchViewController> screen_;
};
