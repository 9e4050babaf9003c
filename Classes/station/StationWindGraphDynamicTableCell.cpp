/*
 * Shows the wind graph of a spot across the full width of a row, using the download and layout of
 * its base class. graphRow finds or makes the cell, and setTableCell builds its views and asks for
 * the picture, which arrives later in setSpotGraph. The views are created before the request
 * because the layout uses them unchecked.
 */
#include "Classes/station/StationWindGraphDynamicTableCell.h"

#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/UIDevice.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/StationCellSupport.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

std::shared_ptr<StationWindGraphDynamicTableCell>
StationWindGraphDynamicTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return fnd::make<StationWindGraphDynamicTableCell>(style, std::move(reuseIdentifier));
}

std::string StationWindGraphDynamicTableCell::className() const {
    return "StationWindGraphDynamicTableCell";
}

std::shared_ptr<ui::TableViewCell>
StationWindGraphDynamicTableCell::graphRow(const std::shared_ptr<ui::TableViewCell>& reusable,
                                           const std::shared_ptr<KRSpot>& spot, const gfx::Rect& hostFrame) {
    // The cast gives null both for no cell and for a cell of another class, so either case leads
    // to a new one.
    auto cell = std::dynamic_pointer_cast<StationWindGraphDynamicTableCell>(reusable);
    if (!cell) {
        cell = initWithStyle(ui::TableViewCellStyle::Default, kReuseIdentifier);
    }
    cell->setTableCell(spot, hostFrame);
    return cell;
}

void StationWindGraphDynamicTableCell::setTableCell(const std::shared_ptr<KRSpot>& spot,
                                                    const gfx::Rect& frame) {
    StationCellSupport::purgeContentView(*contentView());
    spot_ = spot;
    // The frame has to be stored before makeSpinner, which takes its horizontal position from it.
    rect_ = frame;
    // This frame is provisional; layOutScrollingGraph later sets the width to that of the row.
    graphScrollView_ = fnd::make<ui::ScrollView>(gfx::Rect(0, 0, kGraphWidth, kGraphHeight));
    if (activityIndicator_) {
        activityIndicator_->removeFromSuperview();
    }
    activityIndicator_ = makeSpinner(95);
    chartImage_ = KRGraphView::initWithFrame({});
    graphScrollView_->addSubview(chartImage_);
    graphScrollView_->setDelegate(
        std::static_pointer_cast<StationWindGraphDynamicTableCell>(shared_from_this()));
    graphAxisImageView_ = fnd::make<ui::ImageView>(gfx::Rect{});
    // The order sets what lies on top: the strip covers the plot's left edge while the plot
    // scrolls beneath it, and the spinner is above both.
    contentView()->addSubview(graphScrollView_);
    contentView()->addSubview(graphAxisImageView_);
    contentView()->addSubview(activityIndicator_);
    activityIndicator_->startAnimating();
    if (!spot) {
        setSpotGraph(nullptr);
        stopSpinner();
        return;
    }
    // The picture is asked for at 500 by 270 points, with the screen scale passed separately, so
    // on a row 320 wide the plot is wider than its view and scrolls.
    requestGraph(KRAPIUrlBuilder::init()->getGraphUrl(
                     *spot, static_cast<std::uint64_t>(kGraphWidth), static_cast<std::uint64_t>(kGraphHeight),
                     static_cast<float>(UIDevice::mainScreenScale()), true, "0x00ffffff", "", 2, true),
                 false);
}

void StationWindGraphDynamicTableCell::setSpotGraph(const std::shared_ptr<KRGraph>& graph) {
    // With x at 0 the scroll view takes the whole width and the strip lies over the part where
    // plotImage has cleared the axis.
    layOutScrollingGraph(graph, 0);
}
