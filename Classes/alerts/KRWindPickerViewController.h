#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
class PickerView;
class SegmentedControl;
} // namespace ui
class KRAlert;
class KRAPI;

// Sets an alert's wind band and whether it looks at the average wind or at
// gusts: a minimum and a maximum wheel in whole steps of the user's speed
// unit (the maximum wheel ends with "Any", no maximum) over 0 to 20 m/s,
// and an "Average" / "GUST" switch. The band goes into the alert when the
// screen is left, unless the minimum is not below the maximum.
class KRWindPickerViewController : public ui::ViewController,
                                   public ui::PickerViewDataSource,
                                   public ui::PickerViewDelegate {
public:
    explicit KRWindPickerViewController(fnd::Passkey);
    ~KRWindPickerViewController() override;

    static std::shared_ptr<KRWindPickerViewController> init();

    std::string className() const override;

    // The editor's working copy, not owned.
    std::shared_ptr<KRAlert> alert() const { return alert_.lock(); }
    void setAlert(std::weak_ptr<KRAlert> alert) { alert_ = std::move(alert); }
    // Settings and unit conversions, not owned.
    std::shared_ptr<KRAPI> dataManager() const { return dataManager_.lock(); }
    void setDataManager(std::weak_ptr<KRAPI> dataManager) { dataManager_ = std::move(dataManager); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // The row of `values` showing the speed (in the user's unit) rounded to
    // a whole number, a half going up. A speed beyond the wheel is reported
    // and shows the nearest end of it.
    long getRowNumber(float speed) const;

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::optional<gfx::AttributedString>
    pickerViewAttributedTitleForRowForComponent(ui::PickerView& pickerView, long row,
                                                long component) override;
    double pickerViewWidthForComponent(ui::PickerView& pickerView, long component) override;
    double pickerViewRowHeightForComponent(ui::PickerView& pickerView, long component) override;
    // A wheel the user turned holds the value of its row from then on, even
    // back on the row that stood in for a threshold beyond the wheel.
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row, long component) override;

    const std::shared_ptr<ui::PickerView>& windPickerView() const { return windPickerView_; }
    const std::shared_ptr<ui::SegmentedControl>& triggerControl() const { return triggerControl_; }
    const std::vector<float>& values() const { return values_; }
    std::int64_t unitSettingsValue() const { return unitSettingsValue_; }
    const std::string& unitString() const { return unitString_; }

    static constexpr long kMinimumComponent = 0;
    static constexpr long kMaximumComponent = 1;
    static constexpr float kWheelTopMetresPerSecond = 20;
    static constexpr double kComponentWidth = 140;
    static constexpr double kRowHeight = 40;
    static constexpr const char* kRefusedRangeMessage =
        "Minimum speed must be smaller than maximum wind speed.";

private:
    std::int64_t readUnitSetting() const;
    void rebuildValues();
    // Every control from the screen's bounds as they are now, the headings
    // over their wheels: run whenever the screen's size changes.
    void layOutControls();
    // Some row of the wheel shows `speed` (in the user's unit).
    bool wheelHolds(float speed) const;
    // The selected row of `component` in metres per second; the stored
    // `threshold` when the row is still the one that stood in for a
    // threshold beyond the wheel (`beyondWheelRow`).
    float chosenThreshold(long component, std::optional<long> beyondWheelRow, float threshold) const;

    std::weak_ptr<KRAlert> alert_;
    std::weak_ptr<KRAPI> dataManager_;
    std::shared_ptr<ui::PickerView> windPickerView_;
    std::shared_ptr<ui::SegmentedControl> triggerControl_;
    std::shared_ptr<ui::Label> minimumHeading_;
    std::shared_ptr<ui::Label> maximumHeading_;
    std::shared_ptr<ui::Label> note_;
    std::vector<float> values_;
    std::int64_t unitSettingsValue_ = 0;
    std::string unitString_;
    // The rows that stand for a stored minimum or maximum the wheel cannot
    // show (its nearest end): while the user has not turned that wheel, the
    // stored value stays.
    std::optional<long> minimumBeyondWheelRow_;
    std::optional<long> maximumBeyondWheelRow_;
};
