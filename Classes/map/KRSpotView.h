#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/maps/AnnotationView.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class KRAPI;
class KRSpot;

// The map marker of one spot: a symbol for its kind, network and state,
// turned into a wind arrow along the latest direction where there is one,
// and the latest average wind as a whole number in the user's unit on a
// plate beside it. Late stations are drawn faded. The marker has no callout
// of its own and no selected look.
//
// The caller sets the three display flags, then hands over the spot with
// updateSpot(); every update redraws all of it from scratch. Besides the
// spot the marker reads only the map screen's display mode.
//
// Main thread only.
class KRSpotView : public maps::AnnotationView {
public:
    KRSpotView(fnd::Passkey, std::shared_ptr<KRAPI> dataManager, std::string reuseIdentifier);
    ~KRSpotView() override;

    static std::shared_ptr<KRSpotView> initWithDataManager(std::shared_ptr<KRAPI> dataManager,
                                                           std::string reuseIdentifier);

    std::string className() const override;

    void updateSpot(const std::shared_ptr<KRSpot>& spot);
    // Ignored while preventSelectionChange is set.
    void setSelected(bool selected, bool animated) override;
    using maps::AnnotationView::setSelected;

    // A map shows hundreds of markers that rarely change: the renderer keeps
    // each one's picture and draws it afresh only when what it shows (symbol,
    // turn, number, colour, fading) changes.
    std::string pictureKey() const override;

    const std::shared_ptr<ui::Button>& addAndRemoveToProfileButton() const {
        return addAndRemoveToProfileButton_;
    }
    bool showWeatherStations() const { return showWeatherStations_; }
    void setShowWeatherStations(bool show) { showWeatherStations_ = show; }
    bool showVirtualStations() const { return showVirtualStations_; }
    void setShowVirtualStations(bool show) { showVirtualStations_ = show; }
    bool doNotShowAnnotationImage() const { return doNotShowAnnotationImage_; }
    void setDoNotShowAnnotationImage(bool value) { doNotShowAnnotationImage_ = value; }
    bool preventSelectionChange() const { return preventSelectionChange_; }
    void setPreventSelectionChange(bool value) { preventSelectionChange_ = value; }

    const std::shared_ptr<ui::ImageView>& windDirectionArrow() const { return windDirectionArrow_; }
    const std::shared_ptr<ui::ImageView>& windSpeedLabelBackground() const {
        return windSpeedLabelBackground_;
    }
    const std::shared_ptr<ui::Label>& windSpeedLabel() const { return windSpeedLabel_; }
    // The name of the symbol's image as last set ("" for none).
    const std::string& symbolImageName() const { return symbolImageName_; }

    // The label's number: the average rounded to the nearest whole, halves
    // away from zero; none for one that no 32-bit integer holds, which the
    // marker shows as no average.
    static std::optional<std::int32_t> roundedAverage(double average);

    static constexpr const char* kReuseIdentifier = "KrSpotView";
    static constexpr double kLateAlpha = 0.6;

private:
    void buildSubviews();
    void setSymbol(const std::string& imageName);
    void setTurned(bool turned, double degrees);
    void setLabelShown(bool shown);

    std::shared_ptr<KRAPI> dataManager_;
    std::shared_ptr<ui::ImageView> windDirectionArrow_;
    std::shared_ptr<ui::ImageView> windSpeedLabelBackground_;
    std::shared_ptr<ui::Label> windSpeedLabel_;
    std::shared_ptr<ui::Button> addAndRemoveToProfileButton_;
    std::string symbolImageName_;
    bool showWeatherStations_ = false;
    bool showVirtualStations_ = false;
    bool doNotShowAnnotationImage_ = false;
    bool preventSelectionChange_ = false;
};
