/*
 * Fills one table row with a title, a graph picture that stays put, and an arrow. setTableCell
 * drops the previous contents, builds new views, starts the spinner and then asks for the picture;
 * setSpotGraph puts a picture in place or, given null, clears it. setTableCell has to run first,
 * because setSpotGraph writes straight to the views that it creates.
 */
#include "Classes/station/StationWindGraphStaticTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/UIDevice.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/StationCellSupport.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

std::shared_ptr<StationWindGraphStaticTableCell>
StationWindGraphStaticTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return fnd::make<StationWindGraphStaticTableCell>(style, std::move(reuseIdentifier));
}

std::string StationWindGraphStaticTableCell::className() const {
    return "StationWindGraphStaticTableCell";
}

void StationWindGraphStaticTableCell::setTableCell(const std::shared_ptr<KRSpot>& spot,
                                                   const gfx::Rect& frame, std::int32_t graphType,
                                                   const std::string& title) {
    StationCellSupport::purgeContentView(*contentView());
    spot_ = spot;
    rect_ = frame;
    const double width = frame.size.width;
    graphScrollView_ = fnd::make<ui::ScrollView>(gfx::Rect(0, 20, width, kStaticGraphHeight));
    graphScrollView_->setUserInteractionEnabled(false);
    // The previous fill's spinner has to come off before the member is overwritten on the next
    // line.
    if (activityIndicator_) {
        activityIndicator_->removeFromSuperview();
    }
    activityIndicator_ = makeSpinner(30);
    titleLabel_ = fnd::make<ui::Label>(gfx::Rect(10, 0, width - 10, 20));
    titleLabel_->setBackgroundColor(gfx::Color::clearColor());
    titleLabel_->setTextColor(gfx::Color::whiteColor());
    titleLabel_->setFont(gfx::Font::boldSystemFont(12));
    titleLabel_->setText(title);

    // The loop walks a copy of the list, since removing a subview changes the list itself.
    for (const auto& subview : std::vector(contentView()->subviews())) {
        subview->removeFromSuperview();
    }
    contentView()->addSubview(titleLabel_);
    // Starts with an empty frame; setSpotGraph gives it the size of the picture.
    chartImage_ = KRGraphView::initWithFrame({});
    graphScrollView_->addSubview(chartImage_);
    contentView()->addSubview(graphScrollView_);
    graphAxisImageView_ = fnd::make<ui::ImageView>(gfx::Rect{});
    contentView()->addSubview(graphAxisImageView_);
    contentView()->addSubview(activityIndicator_);
    contentView()->addSubview(KRRowStyle::makeTableIndicator(frame.maxX() - 15, 62.5));
    activityIndicator_->startAnimating();
    // Without a spot there is nothing to request: the picture is cleared, the spinner started just
    // above stops, and the title and arrow remain.
    if (!spot) {
        setSpotGraph(nullptr);
        stopSpinner();
        return;
    }
    // Turning a negative double into an unsigned integer is undefined, so the width is held at 0
    // or more. A width of 320.5 is requested as 320, and a graphType of -1 as 0.
    const double wholeWidth = width < 0 ? 0 : width;
    requestGraph(KRAPIUrlBuilder::init()->getGraphUrl(
                     *spot, static_cast<std::uint64_t>(wholeWidth),
                     static_cast<std::uint64_t>(kStaticGraphHeight),
                     static_cast<float>(UIDevice::mainScreenScale()), false, "transparent", "",
                     static_cast<std::uint64_t>(graphType < 0 ? 0 : graphType), false),
                 true);
}

void StationWindGraphStaticTableCell::setSpotGraph(const std::shared_ptr<KRGraph>& graph) {
    graphScrollView_->setFrame({0, 20, rect_.size.width, kStaticGraphHeight});
    graphAxisImageView_->setFrame({0, 5, 25, kStaticGraphHeight});
    // A null graph and a graph without an image end alike: no picture and a frame of 0 by 0.
    const std::shared_ptr<gfx::Image> picture = graph ? graph->image() : nullptr;
    chartImage_->setFrame({0, 0, picture ? picture->size().width : 0, picture ? picture->size().height : 0});
    chartImage_->setImage(picture);
}
