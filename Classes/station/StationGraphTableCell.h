#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Rect.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

class DataDownloader;
class KRGraph;
class KRGraphView;
class KRSpot;
namespace ui {
class ActivityIndicatorView;
class ImageView;
class ScrollView;
} // namespace ui

// What the station's graph cells share: the spot and layout frame of the
// last fill, the scroll view with the graph's picture, the fixed y-axis
// strip, the spinner, and the one download of the graph picture. A new fill
// replaces a download still running, so a late picture of an earlier spot
// never lands in the cell.
class StationGraphTableCell : public ui::TableViewCell, public ui::ScrollViewDelegate {
public:
    StationGraphTableCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~StationGraphTableCell() override;

    // Lays a loaded graph out; none shows the empty plot.
    virtual void setSpotGraph(const std::shared_ptr<KRGraph>& graph) = 0;

    // Posts "detailPage" with "graphScrolled" for every scroll step.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    const gfx::Rect& rect() const { return rect_; }
    const std::shared_ptr<ui::ScrollView>& graphScrollView() const { return graphScrollView_; }
    const std::shared_ptr<KRGraphView>& chartImage() const { return chartImage_; }
    const std::shared_ptr<ui::ImageView>& graphAxisImageView() const { return graphAxisImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    // The address of the last graph asked for; empty before the first.
    const std::string& graphUrl() const { return graphUrl_; }
    bool isLoadingGraph() const;
    // Told, on the main thread, how each graph download of the cell ended:
    // with a picture shown, or without one (no reply, or bytes that are no
    // picture).
    void setOnGraphResult(std::function<void(bool shown)> hook) { onGraphResult_ = std::move(hook); }

    static constexpr double kGraphWidth = 500;
    static constexpr double kGraphHeight = 270;

protected:
    // Starts the download of `url`, with the spinner turning until it ends.
    // A picture (or none, for bytes that are no picture) goes to
    // setSpotGraph; a failed transfer stops the spinner and, with
    // `clearOnFailure`, shows the empty plot.
    void requestGraph(std::string url, bool clearOnFailure);
    // The scrolling layout: the plot at x in a scroll view of the rest of
    // the width, opened on its middle (now), and the strip at x.
    void layOutScrollingGraph(const std::shared_ptr<KRGraph>& graph, double x);
    std::shared_ptr<ui::ActivityIndicatorView> makeSpinner(double top) const;
    void stopSpinner();

    std::shared_ptr<KRSpot> spot_;
    gfx::Rect rect_;
    std::shared_ptr<ui::ScrollView> graphScrollView_;
    std::shared_ptr<KRGraphView> chartImage_;
    std::shared_ptr<ui::ImageView> graphAxisImageView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;

private:
    void reportGraphResult(bool shown);

    std::shared_ptr<DataDownloader> graphDownloader_;
    std::string graphUrl_;
    std::function<void(bool shown)> onGraphResult_;
};
