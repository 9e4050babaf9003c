#pragma once

#include <memory>
#include <string>

#include "Classes/station/StationGraphTableCell.h"

class DataDownloader;
namespace ui {
class Label;
}

// The first row of the tablet dashboard: the wind gauge with the reading's
// time, wind and values under it, and the scrolling wind graph beside
// them. Its views are made once and kept across fills, because the page
// reloads the table after every refresh.
class StationGeneralInfoGraphTableCell : public StationGraphTableCell {
public:
    StationGeneralInfoGraphTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                     std::string reuseIdentifier);
    ~StationGeneralInfoGraphTableCell() override;
    static std::shared_ptr<StationGeneralInfoGraphTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                           std::string reuseIdentifier);
    std::string className() const override;
    // The lines, the spinner and the graph take their places from the row's
    // own width, whatever width the page had when it filled the row.
    void layoutSubviews() override;

    void setTableCell(const std::shared_ptr<KRSpot>& spot, const gfx::Rect& frame);
    void setSpotGraph(const std::shared_ptr<KRGraph>& graph) override;
    // Rewrites the time line of `spot`'s reading.
    void updateTimeLabel(const std::shared_ptr<KRSpot>& spot);
    // Empties the cell before a new spot is shown.
    void releaseOldImages();

    const std::shared_ptr<ui::ImageView>& gaugeImage() const { return gaugeImage_; }
    const std::shared_ptr<ui::Label>& labelLine1() const { return labelLine1_; }
    const std::shared_ptr<ui::Label>& labelLine2() const { return labelLine2_; }
    const std::shared_ptr<ui::Label>& labelLine3() const { return labelLine3_; }
    bool isLoadingGauge() const;

    static constexpr double kGaugeSize = 200;
    // The share of the row's width that the gauge and its lines take; the
    // graph takes the rest.
    static constexpr double kGaugeSideShare = 0.3;
    // The reading's lines under the gauge.
    static constexpr double kFirstLineTop = 180;
    static constexpr double kLineHeight = 20;
    // What the lines keep clear on either side: the window's edge on the
    // left, the graph on the right.
    static constexpr double kLineMargin = 10;

private:
    void requestGauge();
    std::shared_ptr<ui::Label> makeLine(double top) const;

    std::shared_ptr<ui::ImageView> gaugeImage_;
    std::shared_ptr<ui::Label> labelLine1_;
    std::shared_ptr<ui::Label> labelLine2_;
    std::shared_ptr<ui::Label> labelLine3_;
    std::shared_ptr<DataDownloader> gaugeDownloader_;
};
