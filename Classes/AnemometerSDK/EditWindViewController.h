#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class ScrollView;
class Slider;
class Stepper;
class View;
} // namespace ui
class TLUtils;

// The onsite report's wind: average and gust on two steppers in the
// wind-meter speed unit, the direction the wind blows from on a slider.
// "Save" writes them, in m/s and whole degrees, into the pending report and
// the suggested values and returns; the back button writes nothing.
//
// "Use Wind Meter" hands over to the companion wind-meter application; its
// answer reaches the settings through this application's URL scheme, and
// the editor shows it when the application becomes active again.
//
// Main thread only.
class EditWindViewController : public ui::ViewController {
public:
    // The companion's address, filled with this product's word, and the
    // config value "windmeter_store_address" that overrides its store page.
    static constexpr const char* kWindMeterAddressFormat = "tlwindmeter:%@";
    static constexpr const char* kProductWord = "velmora";
    static constexpr const char* kStoreAddressConfigKey = "windmeter_store_address";
    static constexpr const char* kDefaultStoreAddress = "https://store.velmora.example/app/tlwindmeter";
    static constexpr double kStepperMaximum = 200;
    // Beaufort forces end at 12; the way back to m/s knows no higher one.
    static constexpr double kBeaufortStepperMaximum = 12;

    explicit EditWindViewController(fnd::Passkey);
    // Stops observing the application's activation.
    ~EditWindViewController() override;

    static std::shared_ptr<EditWindViewController> init();
    static std::shared_ptr<EditWindViewController> initWithNibName(const std::string& nibName,
                                                                   const std::string& bundle);
    // Where "Use Wind Meter" sends the user when no application opens the
    // companion's address.
    static std::string windMeterStoreAddress();

    std::string className() const override;

    // The editor's panels reach further down than a phone held sideways
    // shows: they lie in a scroll view that brings them into reach, laid
    // out again whenever the view changes size.
    void loadView() override;
    void viewDidLoad() override;
    // The first appearance shows the suggested values.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void save();
    void windMeterAction();
    // The application became active again: show what the wind meter wrote.
    void appplicationIsActive();
    void lowValueControlStepperChanged();
    void highValueControlStepperChanged();
    void windDirectionSliderAction();
    float convertWindUnitsToMPS(float value) const;

    const std::optional<double>& lowRangeValue() const { return lowRangeValue_; }
    void setLowRangeValue(std::optional<double> value) { lowRangeValue_ = value; }
    const std::optional<double>& highRangeValue() const { return highRangeValue_; }
    void setHighRangeValue(std::optional<double> value) { highRangeValue_ = value; }
    const std::optional<double>& windDirectionValue() const { return windDirectionValue_; }
    void setWindDirectionValue(std::optional<double> value) { windDirectionValue_ = value; }

    const std::shared_ptr<ui::Label>& lowRangeValueLabel() const { return lowRangeValueLabel_; }
    const std::shared_ptr<ui::Label>& highRangeValueLabel() const { return highRangeValueLabel_; }
    const std::shared_ptr<ui::Stepper>& lowRangeValueStepper() const { return lowRangeValueStepper_; }
    const std::shared_ptr<ui::Stepper>& highRangeValueStepper() const { return highRangeValueStepper_; }
    const std::shared_ptr<ui::Slider>& windDirectionValueSlider() const { return windDirectionValueSlider_; }
    const std::shared_ptr<ui::Label>& windDirectionValueLabel() const { return windDirectionValueLabel_; }
    const std::shared_ptr<ui::Button>& windMeterButton() const { return windMeterButton_; }

private:
    void layOutPanels();
    void loadValues();
    std::string directionText(int degrees) const;
    double contentWidth();

    std::shared_ptr<ui::ScrollView> panels_;
    std::shared_ptr<ui::Label> rangeHeading_;
    std::shared_ptr<ui::View> speedPanel_;
    std::shared_ptr<ui::Label> averageCaption_;
    std::shared_ptr<ui::Label> gustCaption_;
    std::shared_ptr<ui::ImageView> divider_;
    std::shared_ptr<ui::Label> directionHeading_;
    std::shared_ptr<ui::View> directionPanel_;
    std::shared_ptr<ui::Label> lowRangeValueLabel_;
    std::shared_ptr<ui::Label> highRangeValueLabel_;
    std::shared_ptr<ui::Stepper> lowRangeValueStepper_;
    std::shared_ptr<ui::Stepper> highRangeValueStepper_;
    std::shared_ptr<ui::Slider> windDirectionValueSlider_;
    std::shared_ptr<ui::Label> windDirectionValueLabel_;
    std::shared_ptr<ui::Button> windMeterButton_;
    std::shared_ptr<TLUtils> utils_;
    std::optional<double> lowRangeValue_;
    std::optional<double> highRangeValue_;
    std::optional<double> windDirectionValue_;
    // Whether the first appearance has shown the suggested values.
    bool valuesLoaded_ = false;
};
