/*
 * Lets the user choose a report's temperature with a slider and hands the choice on through the
 * user settings. The screen opens at the suggested temperature, which is stored in °F and
 * converted if the user's unit is Celsius; moving the slider only updates the readout. Save
 * converts back to whole °F, writes the settings that the report composer's keys name, and closes
 * the screen. Leaving without Save writes nothing.
 */
#include "Classes/AnemometerSDK/EditTempViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

namespace {

using Composer = SampleHistoryDetailTableViewController;

constexpr double kTempEditorTabletWidth = 540;
constexpr const char* kTempEditorBoldFont = "ProximaNova-Bold";
constexpr const char* kTempEditorProductWord = "velmora";
// 5/9, the size of a Fahrenheit degree in Celsius degrees.
constexpr double kTempEditorToCelsius = 0.5555555555555556;

// Index 0 means Celsius; every other index is handled as Fahrenheit.
bool tempEditorCelsius() {
    return UnitSetting::index(*KRAPI::userDefaults(), "units_temperature") == 0;
}

// Toward zero. The slider keeps its values in range; a value no whole
// number holds reads as 0.
int tempEditorWhole(double value) {
    // Drops the fraction instead of rounding: 20.9 gives 20 and -3.7 gives -3.
    return fnd::WholeNumber::towardZero(value).value_or(0);
}

// The suggested temperature in °F; a text that is no number, or a number
// that no whole number holds (a nowcast's junk), suggests nothing, which
// reads as 0.
double tempEditorSuggestedFahrenheit() {
    // The setting may be missing, in which case the suggestion is 0 °F.
    const auto suggested = KRAPI::userDefaults()->stringForKey(Composer::kSuggestedTemperatureKey);
    const double fahrenheit = suggested ? fnd::doubleValue(fnd::Value(*suggested)) : 0.0;
    // The whole-number conversion serves only as a test here; the fraction is kept, so "70.5"
    // suggests 70.5. A suggestion of 0 passes the test as well, since what counts is whether there
    // is a result, not its value.
    return fnd::WholeNumber::towardZero(fahrenheit) ? fahrenheit : 0.0;
}

std::string tempEditorReadout(double value) {
    return fnd::format(tempEditorCelsius() ? "%d °C" : "%d °F", tempEditorWhole(value));
}

std::shared_ptr<ui::Label> tempEditorLabel(const gfx::Rect& frame, double size) {
    auto label = fnd::make<ui::Label>(frame);
    label->setFont(gfx::Font::named(kTempEditorBoldFont, size));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

} // namespace

EditTempViewController::EditTempViewController(fnd::Passkey key) : ui::ViewController(key) {}

EditTempViewController::~EditTempViewController() = default;

std::shared_ptr<EditTempViewController> EditTempViewController::init() {
    return initWithNibName(std::string(), std::string());
}

std::shared_ptr<EditTempViewController> EditTempViewController::initWithNibName(const std::string& nibName,
                                                                                const std::string&) {
    auto editor = fnd::make<EditTempViewController>();
    editor->setInterfaceFileName(nibName);
    return editor;
}

std::string EditTempViewController::className() const {
    return "EditTempViewController";
}

void EditTempViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const std::string title = fnd::LocalizedStrings::localizedString("Temperature");
    setTitle(title);
    const auto root = view();
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    // The button's handler is kept by this screen's own navigation item. A strong pointer in it
    // would make the editor keep itself alive, so it holds a weak one and does nothing once the
    // editor is gone.
    std::weak_ptr<EditTempViewController> weakSelf =
        std::static_pointer_cast<EditTempViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Save"),
                                     ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
                                         if (const auto editor = weakSelf.lock()) {
                                             editor->save();
                                         }
                                     }));

    // Tablets use a fixed width, phones the width of the screen in its current orientation.
    const double width = fnd::Device::isTablet() ? kTempEditorTabletWidth
                                                 : Utils::getCurrentScreenBoundsDependOnOrientation().width();
    // On a phone the editor spans the screen, whichever way it is held.
    const auto followWidth =
        fnd::Device::isTablet() ? ui::AutoresizingMask::None : ui::AutoresizingMask::FlexibleWidth;
    auto heading = tempEditorLabel({0, 0, width, 40}, 18);
    heading->setText(fnd::TextCase::upper(title));
    heading->setAutoresizingMask(followWidth);
    root->addSubview(heading);

    // Sits directly below the 40-point heading. Inside its 90 points the slider takes 5 to 45 and
    // the readout 45 to 85, so changing one height means moving the others.
    auto panel = fnd::make<ui::View>(gfx::Rect(0, 40, width, 90));
    panel->setBackgroundColor(gfx::Color::withRGB255(41, 41, 41));
    panel->setAutoresizingMask(followWidth);
    // Leaves 40 points free on either side; at the tablet width of 540 the slider is 460 wide.
    tempValueSlider_ = fnd::make<ui::Slider>(gfx::Rect(40, 5, width - 80, 40));
    tempValueSlider_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    tempValueSlider_->setBackgroundColor(gfx::Color::clearColor());
    tempValueSlider_->setMinimumTrackTintColor(gfx::Color::whiteColor());
    // Reports changes during the drag and not just at its end, so the readout follows the thumb.
    tempValueSlider_->setContinuous(true);
    tempValueSlider_->addTarget(std::static_pointer_cast<EditTempViewController>(shared_from_this()),
                                &EditTempViewController::tempSliderAction, ui::ControlEvent::ValueChanged);
    panel->addSubview(tempValueSlider_);
    tempValueLabel_ = tempEditorLabel({0, 45, width, 40}, 40);
    tempValueLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    panel->addSubview(tempValueLabel_);
    root->addSubview(panel);

    const double fahrenheit = tempEditorSuggestedFahrenheit();
    if (tempEditorCelsius()) {
        // The slider works in the displayed unit, so the suggestion is converted first: 70 °F
        // becomes 38 × 5/9 = 21.11, shown as "21 °C" while the slider is given the unrounded
        // 21.11. With no suggestion, 0 °F becomes -17.78 and shows as "-17 °C".
        const double celsius = (fahrenheit - 32) * kTempEditorToCelsius;
        tempValueLabel_->setText(fnd::format("%d °C", tempEditorWhole(celsius)));
        // The limits depend on the unit and are set before the value, so that the value is placed
        // within the right range.
        tempValueSlider_->setMinimumValue(kCelsiusMinimum);
        tempValueSlider_->setMaximumValue(kCelsiusMaximum);
        tempValueSlider_->setValue(celsius);
    } else {
        tempValueLabel_->setText(fnd::format("%d °F", tempEditorWhole(fahrenheit)));
        tempValueSlider_->setMinimumValue(kFahrenheitMinimum);
        tempValueSlider_->setMaximumValue(kFahrenheitMaximum);
        tempValueSlider_->setValue(fahrenheit);
    }
}

void EditTempViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Sent on each appearance, with the path "/velmora/onsite_reports/edit_temp".
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/edit_temp", kTempEditorProductWord));
}

void EditTempViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
}

void EditTempViewController::tempSliderAction() {
    // Needs both the slider and the label, which viewDidLoad creates.
    tempValueLabel_->setText(tempEditorReadout(tempValueSlider_->value()));
}

void EditTempViewController::save() {
    const double value = tempValueSlider_->value();
    // The settings hold °F whatever unit is shown. The slider's exact value is converted and only
    // then cut to a whole number: 21.5 °C gives 70.7 and is saved as 70, whereas converting the
    // displayed 21 would give 69.8 and save 69.
    const int fahrenheit = tempEditorCelsius() ? tempEditorWhole(value * 1.8 + 32) : tempEditorWhole(value);
    const auto settings = KRAPI::userDefaults();
    const std::string text = fnd::format("%d", fahrenheit);
    settings->setObject(Composer::kPendingTemperatureKey, text);
    // The choice also replaces the suggestion, so the editor starts from it the next time it
    // opens. Both are stored as text, the form in which the suggestion is read back.
    settings->setObject(Composer::kSuggestedTemperatureKey, text);
    // Comes before the pop, so the new values are already in the settings when the previous screen
    // returns.
    settings->synchronize();
    // Without a navigation controller the values are still saved, but the screen stays open.
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}
