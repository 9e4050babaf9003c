/*
 * Passes the pager's scroll events to the legend layer through a weak pointer locked for each
 * call, so an event that comes after the layer is gone does nothing.
 */
#include "Classes/map/MapLegendScrollDelegate.h"

#include "Classes/map/MapLegendLayer.h"

MapLegendScrollDelegate::MapLegendScrollDelegate(std::weak_ptr<MapLegendLayer> legend)
    : legend_(std::move(legend)) {}

void MapLegendScrollDelegate::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (const auto legend = legend_.lock()) {
        legend->scrollViewDidScroll(scrollView);
    }
}

void MapLegendScrollDelegate::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (const auto legend = legend_.lock()) {
        legend->scrollViewDidEndDecelerating(scrollView);
    }
}
