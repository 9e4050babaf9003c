#include "Classes/map/MapLegendScrollDelegate.h"

#include "Classes/map/MapSearchViewController.h"

MapLegendScrollDelegate::MapLegendScrollDelegate(std::weak_ptr<MapSearchViewController> screen)
    : screen_(std::move(screen)) {}

void MapLegendScrollDelegate::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (const auto screen = screen_.lock()) {
        screen->scrollViewDidScroll(scrollView);
    }
}

void MapLegendScrollDelegate::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (const auto screen = screen_.lock()) {
        screen->scrollViewDidEndDecelerating(scrollView);
    }
}
