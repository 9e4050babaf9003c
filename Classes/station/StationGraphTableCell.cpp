/*
 * Downloads a graph picture for a station row and lays it out as a scrolling plot with a fixed
 * axis strip. A subclass first stores the layout frame and creates the views, then calls
 * requestGraph. The reply is decoded by StationGraphComposer and passed to the subclass's
 * setSpotGraph, which can hand it on to layOutScrollingGraph. That method uses the views without
 * checking them, so they must exist by then. One downloader serves all requests of a cell and is
 * cancelled before each new one.
 */
#include "Classes/station/StationGraphTableCell.h"

#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/server/DataDownloader.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/UIDevice.h"
#include "Classes/station/KRGraphView.h"
#include "Classes/station/StationGraphComposer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

StationGraphTableCell::StationGraphTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                             std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    contentView()->setBackgroundColor(gfx::Color::clearColor());
    setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame({}));
}

StationGraphTableCell::~StationGraphTableCell() {
    // The completion holds only a weak pointer and does not keep the cell alive, so a transfer may
    // still be running here; cancelling spares the rest of it.
    if (graphDownloader_) {
        graphDownloader_->cancelConnection();
    }
}

void StationGraphTableCell::scrollViewDidScroll(ui::ScrollView&) {
    fnd::NotificationCenter::defaultCenter().post("detailPage", "graphScrolled");
}

bool StationGraphTableCell::isLoadingGraph() const {
    return graphDownloader_ && graphDownloader_->isRunning();
}

std::shared_ptr<ui::ActivityIndicatorView> StationGraphTableCell::makeSpinner(double top) const {
    const double scale = UIDevice::mainScreenScale();
    auto spinner = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    // The frame depends on rect_, which must be set before. At width 320 and scale 2 it is 80 by
    // 80, from x 120 to 200 and so centred on 160.
    spinner->setFrame({rect_.size.width * 0.5 - 40, top, 40 * scale, 40 * scale});
    return spinner;
}

void StationGraphTableCell::stopSpinner() {
    if (activityIndicator_) {
        activityIndicator_->stopAnimating();
    }
}

void StationGraphTableCell::requestGraph(std::string url, bool clearOnFailure) {
    if (!graphDownloader_) {
        graphDownloader_ = DataDownloader::init();
    }
    // The running transfer is cancelled before the address changes, and for an empty address too,
    // so that an earlier reply does not fill the cell after this call.
    graphDownloader_->cancelConnection();
    graphUrl_ = std::move(url);
    if (graphUrl_.empty()) {
        // The address builder has reported why it could not build one.
        setSpotGraph(nullptr);
        stopSpinner();
        return;
    }
    if (activityIndicator_) {
        activityIndicator_->startAnimating();
    }
    // The cell owns the downloader, so a strong pointer in the completion could form a cycle.
    // Using shared_from_this requires that a shared pointer already owns the cell, which rules out
    // calls from a constructor.
    std::weak_ptr<StationGraphTableCell> weakSelf =
        std::static_pointer_cast<StationGraphTableCell>(shared_from_this());
    graphDownloader_->fetchDataWithRequest(
        net::HttpRequest::make(graphUrl_),
        [weakSelf, clearOnFailure](std::optional<std::string> data, std::optional<net::HttpError> error) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (error || !data) {
                fnd::Log::warning("graph download failed: " + (error ? error->description() : std::string()));
                // Without clearOnFailure the views keep whatever they show at this moment.
                if (clearOnFailure) {
                    self->setSpotGraph(nullptr);
                }
                self->stopSpinner();
                self->reportGraphResult(false);
                return;
            }
            auto graph = StationGraphComposer::graphFromData(*data);
            if (!graph) {
                fnd::Log::warning("graph reply is no picture");
            }
            // The graph may be null here, which shows the empty plot whatever clearOnFailure says.
            // The hook is called last, when the layout is done and the spinner has stopped.
            self->setSpotGraph(graph);
            self->stopSpinner();
            self->reportGraphResult(graph != nullptr);
        });
}

void StationGraphTableCell::reportGraphResult(bool shown) {
    if (onGraphResult_) {
        onGraphResult_(shown);
    }
}

void StationGraphTableCell::layOutScrollingGraph(const std::shared_ptr<KRGraph>& graph, double x) {
    const double width = rect_.size.width;
    graphScrollView_->setFrame({x, 0, width - x, kGraphHeight});
    graphAxisImageView_->setFrame({x, 0, 25, kGraphHeight});
    const gfx::Image* picture = graph ? graph->image().get() : nullptr;
    graphAxisImageView_->setImage(StationGraphComposer::axisStripImage(picture));
    // This covers both a missing graph and a graph without an image. The strip has been set
    // already and shows its bare gradient; the zero content size leaves nothing to scroll.
    if (!picture) {
        chartImage_->setImage(nullptr);
        graphScrollView_->setContentSize({0, 0});
        return;
    }
    const gfx::Size size = picture->size();
    chartImage_->setImage(StationGraphComposer::plotImage(*picture));
    chartImage_->setFrame({0, 0, size.width, size.height});
    graphScrollView_->setContentSize(size);
    graphScrollView_->setScrollEnabled(true);
    graphScrollView_->setClipsToBounds(true);
    graphScrollView_->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    const double scrollWidth = graphScrollView_->frame().size.width;
    // A plot 500 wide in a view 320 wide opens at offset 90 and shows x 90 to 410. A plot that
    // fits keeps its offset, as the formula would turn negative.
    if (size.width > scrollWidth) {
        graphScrollView_->setContentOffset({size.width / 2 - scrollWidth / 2, 0});
    }
}
