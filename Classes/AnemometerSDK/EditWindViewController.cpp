/*
 * Builds the wind editor's views in code, fills them from the suggested values in the settings and
 * writes the edited values back. Speeds are held in metres per second in the settings and shown as
 * whole numbers in the user's unit, so loading and saving each convert. loadView makes the root
 * and the scroll view, viewDidLoad makes the parts inside it, and layOutPanels gives them their
 * frames then and at each later change of size. Between loading and saving, the two steppers and
 * the slider hold the edited state; the labels only repeat it. The first appearance and each
 * activation of the application read the settings again.
 */
#include "Classes/AnemometerSDK/EditWindViewController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/NSNumber.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/View.h"

namespace {

using Composer = SampleHistoryDetailTableViewController;

constexpr double kWindEditorTabletWidth = 540;
// Below the wind meter's button, where the editor's content ends.
constexpr double kWindEditorFootRoom = 10;
constexpr const char* kWindEditorBoldFont = "ProximaNova-Bold";
// The value of the speed-unit setting that stands for Beaufort; viewDidLoad compares against it to
// choose the steppers' upper limit.
constexpr std::int64_t kWindEditorBeaufortSetting = 4;
constexpr gfx::Size kStepperSize{80, 40};

gfx::Color windEditorPanelColor() {
    return gfx::Color::withRGB255(41, 41, 41);
}

// Absent or non-numeric suggestions read as 0.
double windEditorSuggested(const char* key) {
    // save writes these settings as text, so the number has to be parsed back out of a string.
    const auto text = KRAPI::userDefaults()->stringForKey(key);
    return text ? fnd::doubleValue(fnd::Value(*text)) : 0.0;
}

// The suggested direction in whole degrees; the nowcast writes the server's
// number as it came, and one that no integer holds reads as 0.
int windEditorSuggestedDegrees() {
    // The fraction is dropped, not rounded: a suggestion of 247.8 reads as 247, just as the
    // slider's own value is cut when it is shown or saved.
    return fnd::WholeNumber::towardZero(windEditorSuggested(Composer::kSuggestedDirectionKey)).value_or(0);
}

// The labels made here start with an empty frame and stay invisible until layOutPanels places
// them, so a new label needs a line there too.
std::shared_ptr<ui::Label> windEditorLabel(const gfx::Rect& frame, double size, const gfx::Color& color) {
    auto label = fnd::make<ui::Label>(frame);
    label->setFont(gfx::Font::named(kWindEditorBoldFont, size));
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

} // namespace

EditWindViewController::EditWindViewController(fnd::Passkey key) : ui::ViewController(key) {}

EditWindViewController::~EditWindViewController() {
    // The observer is registered under this pointer, so the registration must not outlive the
    // object.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<EditWindViewController> EditWindViewController::init() {
    return initWithNibName(std::string(), std::string());
}

// The bundle name is ignored and the interface name is only recorded, because loadView builds the
// views itself.
std::shared_ptr<EditWindViewController> EditWindViewController::initWithNibName(const std::string& nibName,
                                                                                const std::string&) {
    auto editor = fnd::make<EditWindViewController>();
    editor->setInterfaceFileName(nibName);
    return editor;
}

std::string EditWindViewController::windMeterStoreAddress() {
    const std::string configured = fnd::AppConfig::text(kStoreAddressConfigKey);
    // An empty configured text counts as not set and gives way to the built-in address.
    return configured.empty() ? std::string(kDefaultStoreAddress) : configured;
}

std::string EditWindViewController::className() const {
    return "EditWindViewController";
}

// On a tablet the panels form a column of fixed width however wide the view is; elsewhere the
// width is the view's current one, which is why layOutPanels has to run again after each change of
// size.
double EditWindViewController::contentWidth() {
    return fnd::Device::isTablet() ? kWindEditorTabletWidth : view()->bounds().width();
}

void EditWindViewController::loadView() {
    // The controller owns the root view and the view owns the callback below, so capturing a
    // strong pointer would keep both alive for ever.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto root = fnd::make<ui::ContainerView>(
        ui::Application::shared().applicationFrame(), [weakSelf](ui::ContainerView&) {
            // The weak pointer has the base class's type; the cast is sound because it was taken
            // from this very editor.
            if (const auto editor = std::static_pointer_cast<EditWindViewController>(weakSelf.lock())) {
                editor->layOutPanels();
            }
        });
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    panels_ = fnd::make<ui::ScrollView>(root->bounds());
    panels_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(panels_);
    setView(std::move(root));
}

void EditWindViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<EditWindViewController>(shared_from_this());
    // The closures for the notification and the Save button are stored by others and can be called
    // late; through the weak pointer they neither keep the editor alive nor touch it once it is
    // gone.
    std::weak_ptr<EditWindViewController> weakSelf = self;
    fnd::NotificationCenter::defaultCenter().addObserver(this, ui::kApplicationDidBecomeActiveNotification,
                                                         [weakSelf](const fnd::Notification&) {
                                                             if (const auto editor = weakSelf.lock()) {
                                                                 editor->appplicationIsActive();
                                                             }
                                                         });

    setTitle(fnd::localized("Wind"));
    view()->setBackgroundColor(KRRowStyle::backgroundTile());
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle(
        fnd::localized("Save"), ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
            if (const auto editor = weakSelf.lock()) {
                editor->save();
            }
        }));
    // Made once and kept. loadValues makes the same check, so neither depends on the other having
    // run first.
    if (!utils_) {
        utils_ = TLUtils::init();
    }
    const int average =
        utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedAverageKey));
    const int gust = utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedGustKey));
    const gfx::Color white = gfx::Color::whiteColor();

    rangeHeading_ = windEditorLabel({}, 18, white);
    rangeHeading_->setText(fnd::TextCase::upper(fnd::localized("Wind Range")));
    panels_->addSubview(rangeHeading_);

    speedPanel_ = fnd::make<ui::View>();
    speedPanel_->setBackgroundColor(windEditorPanelColor());
    const gfx::Color captionGrey = gfx::Color::withWhite(180 / 255.0);
    averageCaption_ = windEditorLabel({}, 10, captionGrey);
    averageCaption_->setText(fnd::TextCase::upper(fnd::localized("Avg")));
    gustCaption_ = windEditorLabel({}, 10, captionGrey);
    gustCaption_->setText(fnd::TextCase::upper(fnd::localized("Gust")));
    speedPanel_->addSubview(averageCaption_);
    speedPanel_->addSubview(gustCaption_);
    // Without the image divider_ stays null, and layOutPanels leaves it out.
    if (const auto divider = gfx::Image::named("vertical_divider")) {
        divider_ = fnd::make<ui::ImageView>(divider);
        speedPanel_->addSubview(divider_);
    }
    lowRangeValueLabel_ = windEditorLabel({}, 40, white);
    lowRangeValueLabel_->setText(fnd::format("%d", average));
    highRangeValueLabel_ = windEditorLabel({}, 40, white);
    highRangeValueLabel_->setText(fnd::format("%d", gust));
    speedPanel_->addSubview(lowRangeValueLabel_);
    speedPanel_->addSubview(highRangeValueLabel_);

    // Settled once, while the view loads: 12 for the Beaufort setting, 200 for the other units.
    const double stepperMaximum =
        KRAPI::userDefaults()->integerForKey(TLUtils::kSpeedSettingKey) == kWindEditorBeaufortSetting
            ? kBeaufortStepperMaximum
            : kStepperMaximum;
    // Both steppers are made alike and differ only in their starting value and action. The lambda
    // captures locals by reference, so it must not be kept beyond this method.
    const auto makeStepper = [&](int value, void (EditWindViewController::*action)()) {
        auto stepper = fnd::make<ui::Stepper>(gfx::Rect(0, 0, kStepperSize.width, kStepperSize.height));
        // The limits go in before the value, so that the value meets the final range and not the
        // one a new stepper starts with.
        stepper->setMinimumValue(0);
        stepper->setMaximumValue(stepperMaximum);
        stepper->setStepValue(1);
        stepper->setValue(value);
        stepper->setTintColor(white);
        // Added after the starting value is set: the action reads both steppers, and while the
        // first is being made the second does not exist yet.
        stepper->addTarget(self, action, ui::ControlEvent::ValueChanged);
        speedPanel_->addSubview(stepper);
        return stepper;
    };
    lowRangeValueStepper_ = makeStepper(average, &EditWindViewController::lowValueControlStepperChanged);
    highRangeValueStepper_ = makeStepper(gust, &EditWindViewController::highValueControlStepperChanged);
    panels_->addSubview(speedPanel_);

    directionHeading_ = windEditorLabel({}, 18, white);
    directionHeading_->setText(fnd::TextCase::upper(fnd::localized("Direction from")));
    panels_->addSubview(directionHeading_);

    directionPanel_ = fnd::make<ui::View>();
    directionPanel_->setBackgroundColor(windEditorPanelColor());
    windDirectionValueSlider_ = fnd::make<ui::Slider>();
    windDirectionValueSlider_->setMinimumValue(0);
    windDirectionValueSlider_->setMaximumValue(360);
    // The action runs during the drag, not just at its end, so the label follows the thumb.
    windDirectionValueSlider_->setContinuous(true);
    windDirectionValueSlider_->setBackgroundColor(gfx::Color::clearColor());
    windDirectionValueSlider_->setMinimumTrackTintColor(white);
    // The slider takes the suggestion with its fraction, while the label below gets whole degrees.
    windDirectionValueSlider_->setValue(windEditorSuggested(Composer::kSuggestedDirectionKey));
    windDirectionValueSlider_->addTarget(self, &EditWindViewController::windDirectionSliderAction,
                                         ui::ControlEvent::ValueChanged);
    directionPanel_->addSubview(windDirectionValueSlider_);
    windDirectionValueLabel_ = windEditorLabel({}, 40, white);
    windDirectionValueLabel_->setText(directionText(windEditorSuggestedDegrees()));
    directionPanel_->addSubview(windDirectionValueLabel_);
    panels_->addSubview(directionPanel_);

    windMeterButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    windMeterButton_->setTitle(fnd::localized("Use Wind Meter"));
    windMeterButton_->setTitleColor(white);
    windMeterButton_->titleLabel()->setBackgroundColor(gfx::Color::clearColor());
    windMeterButton_->layer().setCornerRadius(8);
    windMeterButton_->layer().setBorderWidth(0.25);
    windMeterButton_->layer().setBorderColor(gfx::Color::lightGrayColor());
    windMeterButton_->addTarget(self, &EditWindViewController::windMeterAction,
                                ui::ControlEvent::TouchUpInside);
    panels_->addSubview(windMeterButton_);
    // The container's callback does nothing until all the parts exist, so the first real layout
    // has to be asked for here.
    layOutPanels();
}

// Every part takes its place from the view's width as it is now (opened
// or turned either way), and the panels scroll where they reach below
// what the screen shows (a phone held sideways).
void EditWindViewController::layOutPanels() {
    // The container can ask for a layout before viewDidLoad has made the parts. The wind meter's
    // button is the last one made, so once it is set the others are too, except divider_, which
    // may stay null. A part created after the button would need its own check.
    if (!panels_ || !windMeterButton_) {
        return;
    }
    const double width = contentWidth();
    rangeHeading_->setFrame({0, 0, width, 40});

    // The panel begins 5 above the heading's lower edge and ends at 35 + 110 = 145, where the
    // direction heading starts. The vertical positions are fixed numbers, so changing one height
    // means moving everything below it.
    speedPanel_->setFrame({0, 35, width, 110});
    const double panelHeight = speedPanel_->bounds().height();
    averageCaption_->setFrame({0, 0, width / 2, 30});
    gustCaption_->setFrame({width / 2, 0, width / 2, 30});
    if (divider_ && divider_->image()) {
        const gfx::Size size = divider_->image()->size();
        // The divider keeps its image's own size and starts a quarter of the way down the panel,
        // at 110 / 4 = 27.5.
        divider_->setFrame({width / 2, panelHeight / 4, size.width, size.height});
    }
    lowRangeValueLabel_->setFrame({0, 25, width / 2, 40});
    highRangeValueLabel_->setFrame({width / 2, 25, width / 2, 40});
    // Each stepper lies within its own half: for a width of 320 they start at 80 - 45 = 35 and at
    // 320 - 80 - 45 = 195.
    lowRangeValueStepper_->setFrame({width / 4 - 45, 70, kStepperSize.width, kStepperSize.height});
    highRangeValueStepper_->setFrame({width - width / 4 - 45, 70, kStepperSize.width, kStepperSize.height});

    directionHeading_->setFrame({0, 145, width, 40});
    directionPanel_->setFrame({0, 185, width, 90});
    // A view that has no size yet, or is narrower than the two margins of 40, would give a
    // negative width; it is held at 0.
    windDirectionValueSlider_->setFrame({40, 5, std::max(0.0, width - 80), 40});
    windDirectionValueLabel_->setFrame({0, 45, width, 40});

    windMeterButton_->setFrame({10, 300, std::max(0.0, width - 20), 40});
    // The button is the lowest part, so its frame must be set first: it ends at 340, and with the
    // room below it the content is 350 high at any width.
    panels_->setContentSize({width, windMeterButton_->frame().maxY() + kWindEditorFootRoom});
    // Scrolled down sideways and turned upright, the panels would stay
    // scrolled past their end, their top out of sight and out of reach.
    if (!panels_->isDragging()) {
        // Clamping comes after the new content size, which decides how far the panels may scroll.
        // A drag under way is left to the finger.
        panels_->setContentOffset(panels_->clampedContentOffset(panels_->contentOffset()));
    }
}

void EditWindViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Reported at each appearance, also on return from a page opened over the editor, unlike the
    // loading of values below.
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/edit_wind", kProductWord));
    // Back in front after a page opened over it, the editor keeps what the
    // rider set on it.
    if (!valuesLoaded_) {
        valuesLoaded_ = true;
        // viewDidLoad showed the settings as they were at that moment; this second reading picks
        // up changes made before the editor first came to the front.
        loadValues();
    }
}

void EditWindViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
}

// The name and the number come from the same whole degrees, so the two halves of the text agree.
std::string EditWindViewController::directionText(int degrees) const {
    return fnd::format("%@ / %d°", NSNumber::directionString(static_cast<float>(degrees)), degrees);
}

void EditWindViewController::loadValues() {
    // appplicationIsActive is public and can be called before the view is loaded, when there are
    // no labels or steppers to fill.
    if (!isViewLoaded()) {
        return;
    }
    if (!utils_) {
        utils_ = TLUtils::init();
    }
    const int average =
        utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedAverageKey));
    const int gust = utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedGustKey));
    lowRangeValueLabel_->setText(fnd::format("%d", average));
    lowRangeValueStepper_->setValue(average);
    highRangeValueLabel_->setText(fnd::format("%d", gust));
    highRangeValueStepper_->setValue(gust);
    windDirectionValueSlider_->setValue(windEditorSuggested(Composer::kSuggestedDirectionKey));
    windDirectionValueLabel_->setText(directionText(windEditorSuggestedDegrees()));
}

// The wind meter's answer arrives through the settings, so the controls are filled from there
// again. This happens at each activation, and whatever was set on the controls but not saved is
// replaced.
void EditWindViewController::appplicationIsActive() {
    loadValues();
}

// Keeps the average at or below the gust by holding back the stepper that was moved and leaving
// the other alone. With the gust at 12, stepping the average from 12 to 13 puts it back to 12. To
// raise both, the gust has to go up first.
void EditWindViewController::lowValueControlStepperChanged() {
    double value = lowRangeValueStepper_->value();
    if (value > highRangeValueStepper_->value()) {
        lowRangeValueStepper_->setValue(highRangeValueStepper_->value());
        // The label below must show the corrected number, not the one that was stepped to.
        value = highRangeValueStepper_->value();
    }
    lowRangeValueLabel_->setText(fnd::format("%d", static_cast<int>(value)));
}

// The same rule from the other side: with the average at 8, stepping the gust from 8 down to 7
// puts it back to 8.
void EditWindViewController::highValueControlStepperChanged() {
    double value = highRangeValueStepper_->value();
    if (value < lowRangeValueStepper_->value()) {
        highRangeValueStepper_->setValue(lowRangeValueStepper_->value());
        value = lowRangeValueStepper_->value();
    }
    highRangeValueLabel_->setText(fnd::format("%d", static_cast<int>(value)));
}

void EditWindViewController::windDirectionSliderAction() {
    // The cast drops the fraction, so 359.9 shows as 359 and 360 appears just at the slider's very
    // end. save cuts the value the same way, so the stored direction matches the label.
    windDirectionValueLabel_->setText(directionText(static_cast<int>(windDirectionValueSlider_->value())));
}

float EditWindViewController::convertWindUnitsToMPS(float value) const {
    // This method is const and cannot fill utils_, so a temporary converter serves when none has
    // been made yet.
    return (utils_ ? utils_ : TLUtils::init())->convertWindUnitsToMPS(value);
}

// Reads the controls, not the labels, and stores each value under two keys with the same text: one
// for the pending report, one that this editor loads the next time it opens.
void EditWindViewController::save() {
    const float average = convertWindUnitsToMPS(static_cast<float>(lowRangeValueStepper_->value()));
    const float gust = convertWindUnitsToMPS(static_cast<float>(highRangeValueStepper_->value()));
    const int direction = static_cast<int>(windDirectionValueSlider_->value());
    const auto settings = KRAPI::userDefaults();
    // The speeds are stored as text with six decimals, 4.5 becoming "4.500000", which
    // windEditorSuggested parses again.
    const std::string averageText = fnd::format("%f", average);
    const std::string gustText = fnd::format("%f", gust);
    const std::string directionDegrees = fnd::format("%d", direction);
    settings->setObject(Composer::kPendingAverageKey, averageText);
    settings->setObject(Composer::kSuggestedAverageKey, averageText);
    settings->setObject(Composer::kPendingGustKey, gustText);
    settings->setObject(Composer::kSuggestedGustKey, gustText);
    settings->setObject(Composer::kPendingDirectionKey, directionDegrees);
    settings->setObject(Composer::kSuggestedDirectionKey, directionDegrees);
    settings->synchronize();
    // By now all six values are stored, so code that runs on the way back finds them. Without a
    // navigation controller the values are still saved and the editor stays where it is.
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void EditWindViewController::windMeterAction() {
    auto& application = ui::Application::shared();
    const std::string address = fnd::format(kWindMeterAddressFormat, kProductWord);
    // The store page is the fallback in both cases: when no application answers the address, and
    // when one does but opening it fails.
    if (application.canOpenURL(address) && application.openURL(address)) {
        return;
    }
    const std::string store = windMeterStoreAddress();
    fnd::Log::info("no wind-meter application answers " + address + ": opening its store page");
    // If this fails too, the log is the one place that tells of it.
    if (!application.openURL(store)) {
        fnd::Log::warning("the wind meter's store page cannot be opened: " + store);
    }
}
