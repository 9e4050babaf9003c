#pragma once

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"

class MapLegendLayer;

// Hands the legend pager's scrolling to the legend layer, which turns swipes
// into legend pages. The layer is not owned: the layer owns this.
//
// Main thread only.
class MapLegendScrollDelegate : public ui::ScrollViewDelegate {
public:
    explicit MapLegendScrollDelegate(std::weak_ptr<MapLegendLayer> legend);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    std::weak_ptr<MapLegendLayer> legend_;
};
