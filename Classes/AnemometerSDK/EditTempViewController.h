#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Label;
class Slider;
} // namespace ui

// The onsite report's air temperature: a slider in the user's temperature
// unit (the setting "units_temperature" as UnitSetting reads it: 0 Celsius,
// anything else Fahrenheit) with a large read-out. "Save" writes whole degrees Fahrenheit
// into the pending report and the suggested temperature and returns; the
// back button writes nothing.
//
// Main thread only.
class EditTempViewController : public ui::ViewController {
public:
    static constexpr double kCelsiusMinimum = -22;
    static constexpr double kCelsiusMaximum = 72;
    static constexpr double kFahrenheitMinimum = -40;
    static constexpr double kFahrenheitMaximum = 130;

    explicit EditTempViewController(fnd::Passkey);
    ~EditTempViewController() override;

    static std::shared_ptr<EditTempViewController> init();
    static std::shared_ptr<EditTempViewController> initWithNibName(const std::string& nibName,
                                                                   const std::string& bundle);

    std::string className() const override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void save();
    void tempSliderAction();

    const std::optional<double>& tempValue() const { return tempValue_; }
    void setTempValue(std::optional<double> value) { tempValue_ = value; }

    const std::shared_ptr<ui::Slider>& tempValueSlider() const { return tempValueSlider_; }
    const std::shared_ptr<ui::Label>& tempValueLabel() const { return tempValueLabel_; }

private:
    std::shared_ptr<ui::Slider> tempValueSlider_;
    std::shared_ptr<ui::Label> tempValueLabel_;
    std::optional<double> tempValue_;
};
