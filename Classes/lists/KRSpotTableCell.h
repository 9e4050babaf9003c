#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/ReplyScope.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewCell.h"

namespace gfx {
class Image;
}
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class View;
} // namespace ui
class KRAPI;
class KRGaugeView;
class KRSpot;

// The row of one spot in the favourites and active-alert lists: the name,
// the average wind beside its direction arrow (or a status dot), the wind
// line, the age of the reading, the distance, a bar gauge of lull, average
// and gust, and a small wind graph of the hours around now that the row
// fetches itself. On a tablet it also shows a wind bar graph.
//
// The list creates one row per reuse identifier and fills it again with each
// spot it shows. Main thread, except the graph fetches, which run on a
// background queue and hand their picture back to the main thread; a
// picture that arrives after a newer fetch started, or after the row moved
// on to another spot, is dropped.
class KRSpotTableCell : public ui::TableViewCell {
public:
    KRSpotTableCell(fnd::Passkey, std::shared_ptr<KRAPI> dataManager, std::string reuseIdentifier);
    ~KRSpotTableCell() override;

    static std::shared_ptr<KRSpotTableCell> initWithDataManager(std::shared_ptr<KRAPI> dataManager,
                                                                std::string reuseIdentifier,
                                                                const gfx::Rect& frame);

    std::string className() const override;

    // Fills the row with `spot`; `distanceLabel` shows the distance from the
    // user, `tryToLoadPreviewGraph` fetches the preview graph anew.
    void updateSpot(std::shared_ptr<KRSpot> spot, bool distanceLabel, bool tryToLoadPreviewGraph);
    // The colours and the arrow image of the shown spot.
    void setColors();

    void setEditing(bool editing, bool animated) override;
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated) override;

    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    const std::shared_ptr<KRAPI>& dataManager() const { return dataManager_; }

    // The views, for the list that lays the row out and for tests.
    const std::shared_ptr<ui::View>& leftAccessoryView() const { return leftAccessoryView_; }
    const std::shared_ptr<ui::ImageView>& previewGraphImageView() const { return previewGraphImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<ui::View>& dataMainView() const { return dataMainView_; }
    const std::shared_ptr<ui::Label>& windstationName() const { return windstationName_; }
    const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<ui::Label>& windSpeedLabel() const { return windSpeedLabel_; }
    const std::shared_ptr<ui::Label>& valuesLabel() const { return valuesLabel_; }
    const std::shared_ptr<ui::Label>& experimentalLabel() const { return experimentalLabel_; }
    const std::shared_ptr<KRGaugeView>& avgSpeedPercentage() const { return avgSpeedPercentage_; }
    const std::shared_ptr<ui::Label>& distanceLabel() const { return distanceLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }
    const std::shared_ptr<ui::ImageView>& forecastImageView() const { return forecastImageView_; }
    // The arrow's image name as last chosen (tests read what was asked for).
    const std::string& arrowImageName() const { return arrowImageName_; }

    // Name label widths on a phone held upright and, at most, on a tablet.
    static constexpr double kNameWidth = 170;
    static constexpr double kTabletNameWidth = 300;
    // A tablet row's forecast bars: their size and their top. They stand
    // left of the age and the distance, so that on a wider row the name and
    // the wind line before them take the room it has beyond an upright one.
    static constexpr gfx::Size kForecastPictureSize{380, 60};
    static constexpr double kForecastPictureTop = 15;
    // What a tablet row keeps right of its forecast bars for the age and
    // the distance (more where their texts need it): an upright tablet's row
    // shows its bars from x 320.
    static constexpr double kTabletRightColumnRoom = 63;
    // The age stands on the name's line, the distance under it on the wind
    // line's, both against the row's right edge.
    static constexpr double kTimeTop = 6;
    static constexpr double kDistanceTop = 20;
    // The row's width on a phone held upright, which the widths above are
    // for; a wider row (the phone turned sideways) gives the name the rest.
    static constexpr double kUprightPhoneRowWidth = 320;

private:
    enum class GraphKind { Preview, Bar };

    void buildViews(double contentWidth);
    void setArrowImage(const std::string& name);
    void showTime();
    void showGauge();
    void showDistance(bool distanceLabel);
    // What stands against the row's right edge (the age, the distance, the
    // disclosure mark, a tablet's forecast bars) and the lines that run up
    // to it, for the row's width now.
    void layOutForWidth();
    // Where the age and the distance end, in the data container.
    double rightColumnEdge() const;
    // Where a tablet's forecast bars begin when the age and the distance end
    // at `columnEdge`, in the data container.
    double forecastPictureLeft(double columnEdge) const;
    // The bars' frame: left of the age and the distance, and narrower while
    // editing where the wind line needs the room it has out of editing.
    gfx::Rect forecastPictureFrame() const;
    // The name ends before the age on its line.
    void fitName();
    // The wind line ends before the distance on its line.
    void fitValues();
    void showArrow();
    void startGraphFetch(GraphKind kind);
    void graphArrived(GraphKind kind, const std::weak_ptr<KRSpot>& forSpot,
                      std::shared_ptr<gfx::Image> image);
    double nameWidth() const;
    // What a phone's row has beyond an upright phone's, for the name.
    double widthBeyondUpright() const;
    // The width a line from the left of the data has up to what stands at
    // its right.
    double lineRoom() const;

    std::shared_ptr<KRAPI> dataManager_;
    std::shared_ptr<KRSpot> spot_;
    std::shared_ptr<ui::View> leftAccessoryView_;
    std::shared_ptr<ui::ImageView> previewGraphImageView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::View> dataMainView_;
    std::shared_ptr<ui::Label> windstationName_;
    std::shared_ptr<ui::ImageView> arrowImage_;
    std::shared_ptr<ui::Label> windSpeedLabel_;
    std::shared_ptr<ui::Label> valuesLabel_;
    std::shared_ptr<ui::Label> experimentalLabel_;
    std::shared_ptr<KRGaugeView> avgSpeedPercentage_;
    std::shared_ptr<ui::Label> distanceLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::ImageView> tableIndicator_;
    std::shared_ptr<ui::ImageView> forecastImageView_;
    std::string arrowImageName_;
    // Last, so that they go first: no picture lands on a row half gone.
    fnd::ReplyScope previewReplies_;
    fnd::ReplyScope barReplies_;
};
