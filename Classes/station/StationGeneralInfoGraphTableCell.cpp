/*
 * Fills a dashboard row with a wind gauge, three lines of text and a scrolling graph. setTableCell
 * puts the views in place, writes the lines and starts two separate downloads: the gauge picture
 * is set by the block in requestGauge, while setSpotGraph lays out the graph. The frame given at
 * fill time is provisional, as layoutSubviews places the views again from the content view's real
 * width. Both keep that width in rect_, so that the row is split the same way throughout: at 1000
 * points, 300 go to the gauge side and 700 to the graph.
 */
#include "Classes/station/StationGeneralInfoGraphTableCell.h"

#include <algorithm>

#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/server/DataDownloader.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UIDevice.h"
#include "Classes/server/UIImage.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/StationCellSupport.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

StationGeneralInfoGraphTableCell::StationGeneralInfoGraphTableCell(fnd::Passkey key,
                                                                   ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : StationGraphTableCell(key, style, std::move(reuseIdentifier)) {}

// The reply block holds the cell weakly, so a later reply could not reach it; cancelling ends a
// download that nobody waits for. The downloader is null if no gauge was ever requested.
StationGeneralInfoGraphTableCell::~StationGeneralInfoGraphTableCell() {
    if (gaugeDownloader_) {
        gaugeDownloader_->cancelConnection();
    }
}

std::shared_ptr<StationGeneralInfoGraphTableCell>
StationGeneralInfoGraphTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return fnd::make<StationGeneralInfoGraphTableCell>(style, std::move(reuseIdentifier));
}

std::string StationGeneralInfoGraphTableCell::className() const {
    return "StationGeneralInfoGraphTableCell";
}

bool StationGeneralInfoGraphTableCell::isLoadingGauge() const {
    return gaugeDownloader_ && gaugeDownloader_->isRunning();
}

// Takes its width from rect_, which must be set first. A row of 1000 points gives 1000 * 0.3 - 2 *
// 10 = 280; a row of 50 would give -5, which is raised to 0.
std::shared_ptr<ui::Label> StationGeneralInfoGraphTableCell::makeLine(double top) const {
    auto label = fnd::make<ui::Label>(gfx::Rect(
        kLineMargin, top, std::max(0.0, rect_.size.width * kGaugeSideShare - 2 * kLineMargin), kLineHeight));
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 13));
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

void StationGeneralInfoGraphTableCell::setTableCell(const std::shared_ptr<KRSpot>& spot,
                                                    const gfx::Rect& frame) {
    // Clears the last fill's labels, which are made anew below; the kept views are added to the
    // row again.
    StationCellSupport::purgeContentView(*contentView());
    spot_ = spot;
    // Set before makeLine is called, which reads the width from here.
    rect_ = frame;
    // The new lines take their places from the row's width.
    setNeedsLayout();
    if (!graphScrollView_) {
        graphScrollView_ = fnd::make<ui::ScrollView>(gfx::Rect(0, 0, kGraphWidth, kGraphHeight));
    }
    if (!activityIndicator_) {
        activityIndicator_ = makeSpinner(95);
    } else {
        // At a screen scale of 2 the spinner is 80 points wide, so starting 40 left of the middle
        // centres it: in a row of 1000 it runs from 460 to 540.
        const double scale = UIDevice::mainScreenScale();
        activityIndicator_->setFrame({frame.size.width * 0.5 - 40, 95, 40 * scale, 40 * scale});
    }
    contentView()->addSubview(graphScrollView_);
    if (!chartImage_) {
        chartImage_ = KRGraphView::initWithFrame({});
        // The graph's picture sits inside the scroll view, not directly in the row, so it is added
        // once when made and not on every fill.
        graphScrollView_->addSubview(chartImage_);
    }
    graphScrollView_->setDelegate(
        std::static_pointer_cast<StationGeneralInfoGraphTableCell>(shared_from_this()));
    if (!graphAxisImageView_) {
        graphAxisImageView_ = fnd::make<ui::ImageView>(gfx::Rect{});
    }
    // Added after the scroll view, so the axis strip lies over the graph and stays put while the
    // graph scrolls beneath it. The spinner comes next and lies over both.
    contentView()->addSubview(graphAxisImageView_);
    contentView()->addSubview(activityIndicator_);

    if (!gaugeImage_) {
        gaugeImage_ = fnd::make<ui::ImageView>(gfx::Rect(0, 0, kGaugeSize, kGaugeSize));
    }
    contentView()->addSubview(gaugeImage_);

    labelLine1_ = makeLine(kFirstLineTop);
    labelLine2_ = makeLine(kFirstLineTop + kLineHeight);
    labelLine3_ = makeLine(kFirstLineTop + 2 * kLineHeight);
    const auto observation = spot ? spot->observation() : nullptr;
    labelLine1_->setText(spot ? StationCellSupport::timeLine(*spot) : std::string());
    labelLine2_->setText(observation ? observation->windDescString().value_or(std::string()) : std::string());
    labelLine3_->setText(
        spot ? KRSpotValueFormatter::additionalValueStringForSpot(*spot, *KRAPI::sharedKRAPI())
             : std::string());
    // The gauge is 200 points high but the first line starts at 180, so the two overlap by 20.
    // Adding the lines after the gauge keeps the text on top.
    contentView()->addSubview(labelLine1_);
    contentView()->addSubview(labelLine2_);
    contentView()->addSubview(labelLine3_);

    // The requests below dereference the spot, so a fill without one ends here, with an empty
    // graph and the spinner stopped.
    if (!spot) {
        setSpotGraph(nullptr);
        stopSpinner();
        return;
    }
    // This changes the caller's spot itself, not a copy, and comes before the graph URL is built
    // from that spot.
    spot->setLoadExtendedGraph(true);
    // The size asked for is fixed and does not depend on the row's width, so a change of width
    // alters the visible part of the graph and needs no new request.
    requestGraph(KRAPIUrlBuilder::init()->getGraphUrl(
                     *spot, static_cast<std::uint64_t>(kGraphWidth), static_cast<std::uint64_t>(kGraphHeight),
                     static_cast<float>(UIDevice::mainScreenScale()), true, "0x00ffffff", "", 2, true),
                 false);
    requestGauge();
}

// Needs spot_ to be set; setTableCell returns before this call when there is none.
void StationGeneralInfoGraphTableCell::requestGauge() {
    if (!gaugeDownloader_) {
        gaugeDownloader_ = DataDownloader::init();
    }
    // Comes before the check for an empty URL, so that the download for an earlier fill is called
    // off even when this spot has no gauge URL.
    gaugeDownloader_->cancelConnection();
    const std::string url = KRAPIUrlBuilder::init()->getGaugeUrl(
        *spot_, static_cast<std::uint64_t>(kGaugeSize), static_cast<std::uint64_t>(kGaugeSize));
    if (url.empty()) {
        return;
    }
    // The cell owns the downloader that is given this block, so a strong pointer here could keep
    // the cell alive through its own member.
    std::weak_ptr<StationGeneralInfoGraphTableCell> weakSelf =
        std::static_pointer_cast<StationGeneralInfoGraphTableCell>(shared_from_this());
    gaugeDownloader_->fetchDataWithRequest(
        net::HttpRequest::make(url),
        [weakSelf](std::optional<std::string> data, std::optional<net::HttpError> error) {
            const auto self = weakSelf.lock();
            // A cell that is gone, an error and a reply without data all end here, and the gauge
            // keeps the picture it had.
            if (!self || error || !data) {
                fnd::Log::warning("gauge download failed");
                return;
            }
            auto picture = UIImage::imageWithScaledData(*data);
            // Data that cannot be read as a picture, or gives one without width or height, must
            // not replace the present gauge.
            if (!picture || picture->size().width <= 0 || picture->size().height <= 0) {
                fnd::Log::warning("gauge reply is no picture");
                return;
            }
            self->gaugeImage_->setImage(std::move(picture));
        });
}

void StationGeneralInfoGraphTableCell::setSpotGraph(const std::shared_ptr<KRGraph>& graph) {
    // The page's width at fill time may differ from the row's, so it is read again before the
    // graph's left edge is worked out: 300 in a row of 1000.
    rect_.size.width = contentView()->bounds().width();
    layOutScrollingGraph(graph, rect_.size.width * kGaugeSideShare);
}

void StationGeneralInfoGraphTableCell::layoutSubviews() {
    StationGraphTableCell::layoutSubviews();
    const gfx::Rect content = contentView()->bounds();
    const double side = content.width() * kGaugeSideShare;
    rect_.size.width = content.width();
    // The three lines are made together in setTableCell, so checking the first covers them all.
    // Before the first fill there are none.
    if (labelLine1_) {
        const double lineWidth = std::max(0.0, side - 2 * kLineMargin);
        labelLine1_->setFrame({kLineMargin, kFirstLineTop, lineWidth, kLineHeight});
        labelLine2_->setFrame({kLineMargin, kFirstLineTop + kLineHeight, lineWidth, kLineHeight});
        // The values line wraps onto as many lines as its text needs, down
        // to the row's foot.
        const double top = kFirstLineTop + 2 * kLineHeight;
        const double needed = labelLine3_->sizeThatFits({lineWidth, 0}).height;
        // With a content height of 300 the line starts at 220 and has 80 points left: a text
        // needing 50 gets 50, one needing 90 gets 80, and one needing 10 gets 20. The inner max
        // keeps the upper limit from falling below kLineHeight in a low row, since std::clamp
        // requires ordered limits.
        labelLine3_->setFrame({kLineMargin, top, lineWidth,
                               std::clamp(needed, kLineHeight, std::max(kLineHeight, content.maxY() - top))});
    }
    if (graphScrollView_) {
        // Only the left edge and the width follow the row; the top and height stay as they were
        // set elsewhere.
        gfx::Rect graph = graphScrollView_->frame();
        graph.origin.x = side;
        graph.size.width = std::max(0.0, content.width() - side);
        graphScrollView_->setFrame(graph);
    }
    if (graphAxisImageView_) {
        gfx::Rect strip = graphAxisImageView_->frame();
        strip.origin.x = side;
        graphAxisImageView_->setFrame(strip);
    }
    if (activityIndicator_) {
        gfx::Rect spinner = activityIndicator_->frame();
        // Centred on the whole row, not on the graph's part, with the same offset of 40 that
        // setTableCell uses.
        spinner.origin.x = content.width() * 0.5 - 40;
        activityIndicator_->setFrame(spinner);
    }
}

// Changes the text without a new fill, so no download starts. Before the first fill there is no
// label and the call does nothing.
void StationGeneralInfoGraphTableCell::updateTimeLabel(const std::shared_ptr<KRSpot>& spot) {
    if (labelLine1_) {
        labelLine1_->setText(spot ? StationCellSupport::timeLine(*spot) : std::string());
    }
}

void StationGeneralInfoGraphTableCell::releaseOldImages() {
    // Iterates over a copy, because removing a subview changes the list it comes from.
    for (const auto& subview : std::vector(contentView()->subviews())) {
        subview->removeFromSuperview();
    }
    // The picture is dropped but the view is kept, so the next setTableCell can add it to the row
    // again without making a new one.
    if (chartImage_) {
        chartImage_->setImage(nullptr);
    }
    if (graphAxisImageView_) {
        graphAxisImageView_->setImage(nullptr);
    }
    if (gaugeImage_) {
        gaugeImage_->setImage(nullptr);
    }
}
