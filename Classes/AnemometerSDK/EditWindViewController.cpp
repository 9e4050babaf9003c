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
constexpr std::int64_t kWindEditorBeaufortSetting = 4;

gfx::Color windEditorPanelColor() {
    return gfx::Color::withRGB255(41, 41, 41);
}

// Absent or non-numeric suggestions read as 0.
double windEditorSuggested(const char* key) {
    const auto text = KRAPI::userDefaults()->stringForKey(key);
    return text ? fnd::doubleValue(fnd::Value(*text)) : 0.0;
}

// The suggested direction in whole degrees; the nowcast writes the server's
// number as it came, and one that no integer holds reads as 0.
int windEditorSuggestedDegrees() {
    return fnd::WholeNumber::towardZero(windEditorSuggested(Composer::kSuggestedDirectionKey)).value_or(0);
}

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
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<EditWindViewController> EditWindViewController::init() {
    return initWithNibName(std::string(), std::string());
}

std::shared_ptr<EditWindViewController> EditWindViewController::initWithNibName(const std::string& nibName,
                                                                                const std::string&) {
    auto editor = fnd::make<EditWindViewController>();
    editor->setInterfaceFileName(nibName);
    return editor;
}

std::string EditWindViewController::windMeterStoreAddress() {
    const std::string configured = fnd::AppConfig::text(kStoreAddressConfigKey);
    return configured.empty() ? std::string(kDefaultStoreAddress) : configured;
}

std::string EditWindViewController::className() const {
    return "EditWindViewController";
}

double EditWindViewController::contentWidth() {
    return fnd::Device::isTablet() ? kWindEditorTabletWidth : view()->bounds().width();
}

void EditWindViewController::loadView() {
    auto panels = fnd::make<ui::ScrollView>(ui::Application::shared().applicationFrame());
    panels->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(std::move(panels));
}

void EditWindViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<EditWindViewController>(shared_from_this());
    std::weak_ptr<EditWindViewController> weakSelf = self;
    fnd::NotificationCenter::defaultCenter().addObserver(this, ui::kApplicationDidBecomeActiveNotification,
                                                         [weakSelf](const fnd::Notification&) {
                                                             if (const auto editor = weakSelf.lock()) {
                                                                 editor->appplicationIsActive();
                                                             }
                                                         });

    setTitle(fnd::localized("Wind"));
    const auto root = view();
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle(
        fnd::localized("Save"), ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
            if (const auto editor = weakSelf.lock()) {
                editor->save();
            }
        }));
    if (!utils_) {
        utils_ = TLUtils::init();
    }
    const int average =
        utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedAverageKey));
    const int gust = utils_->wholeWindSpeedPerUnitSetting(windEditorSuggested(Composer::kSuggestedGustKey));

    const double width = contentWidth();
    const bool phone = !fnd::Device::isTablet();
    const auto flexibleSides =
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin;
    const gfx::Color white = gfx::Color::whiteColor();

    auto rangeHeading = windEditorLabel({0, 0, width, 40}, 18, white);
    rangeHeading->setText(fnd::TextCase::upper(fnd::localized("Wind Range")));
    rangeHeading->setAutoresizingMask(flexibleSides);
    root->addSubview(rangeHeading);

    auto speedPanel = fnd::make<ui::View>(gfx::Rect(0, 35, width, 110));
    speedPanel->setBackgroundColor(windEditorPanelColor());
    speedPanel->setAutoresizesSubviews(true);
    if (phone) {
        speedPanel->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    }
    const double panelWidth = speedPanel->bounds().width();
    const double panelHeight = speedPanel->bounds().height();
    const gfx::Color captionGrey = gfx::Color::withWhite(180 / 255.0);
    auto averageCaption = windEditorLabel({0, 0, panelWidth / 2, 30}, 10, captionGrey);
    averageCaption->setText(fnd::TextCase::upper(fnd::localized("Avg")));
    auto gustCaption = windEditorLabel({width / 2, 0, panelWidth / 2, 30}, 10, captionGrey);
    gustCaption->setText(fnd::TextCase::upper(fnd::localized("Gust")));
    speedPanel->addSubview(averageCaption);
    speedPanel->addSubview(gustCaption);
    if (const auto divider = gfx::Image::named("vertical_divider")) {
        auto dividerView = fnd::make<ui::ImageView>(divider);
        dividerView->setFrame(
            {panelWidth / 2, panelHeight / 4, divider->size().width, divider->size().height});
        speedPanel->addSubview(dividerView);
    }
    lowRangeValueLabel_ = windEditorLabel({0, 25, panelWidth / 2, 40}, 40, white);
    lowRangeValueLabel_->setText(fnd::format("%d", average));
    highRangeValueLabel_ = windEditorLabel({panelWidth / 2, 25, width / 2, 40}, 40, white);
    highRangeValueLabel_->setText(fnd::format("%d", gust));
    speedPanel->addSubview(lowRangeValueLabel_);
    speedPanel->addSubview(highRangeValueLabel_);

    const double stepperMaximum =
        KRAPI::userDefaults()->integerForKey(TLUtils::kSpeedSettingKey) == kWindEditorBeaufortSetting
            ? kBeaufortStepperMaximum
            : kStepperMaximum;
    const auto makeStepper = [&](double x, int value, void (EditWindViewController::*action)()) {
        auto stepper = fnd::make<ui::Stepper>(gfx::Rect(x, 70, 80, 40));
        stepper->setMinimumValue(0);
        stepper->setMaximumValue(stepperMaximum);
        stepper->setStepValue(1);
        stepper->setValue(value);
        stepper->setTintColor(white);
        stepper->addTarget(self, action, ui::ControlEvent::ValueChanged);
        speedPanel->addSubview(stepper);
        return stepper;
    };
    lowRangeValueStepper_ =
        makeStepper(panelWidth / 4 - 45, average, &EditWindViewController::lowValueControlStepperChanged);
    highRangeValueStepper_ = makeStepper(panelWidth - panelWidth / 4 - 45, gust,
                                         &EditWindViewController::highValueControlStepperChanged);
    root->addSubview(speedPanel);

    auto directionHeading = windEditorLabel({0, 145, width, 40}, 18, white);
    directionHeading->setText(fnd::TextCase::upper(fnd::localized("Direction from")));
    directionHeading->setAutoresizingMask(flexibleSides);
    root->addSubview(directionHeading);

    auto directionPanel = fnd::make<ui::View>(gfx::Rect(0, 185, width, 90));
    directionPanel->setBackgroundColor(windEditorPanelColor());
    if (phone) {
        directionPanel->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    }
    windDirectionValueSlider_ = fnd::make<ui::Slider>(gfx::Rect(40, 5, width - 80, 40));
    windDirectionValueSlider_->setMinimumValue(0);
    windDirectionValueSlider_->setMaximumValue(360);
    windDirectionValueSlider_->setContinuous(true);
    windDirectionValueSlider_->setBackgroundColor(gfx::Color::clearColor());
    windDirectionValueSlider_->setMinimumTrackTintColor(white);
    windDirectionValueSlider_->setValue(windEditorSuggested(Composer::kSuggestedDirectionKey));
    windDirectionValueSlider_->addTarget(self, &EditWindViewController::windDirectionSliderAction,
                                         ui::ControlEvent::ValueChanged);
    directionPanel->addSubview(windDirectionValueSlider_);
    windDirectionValueLabel_ = windEditorLabel({0, 45, width, 40}, 40, white);
    windDirectionValueLabel_->setText(directionText(windEditorSuggestedDegrees()));
    directionPanel->addSubview(windDirectionValueLabel_);
    root->addSubview(directionPanel);

    windMeterButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    windMeterButton_->setFrame({10, 300, width - 20, 40});
    windMeterButton_->setTitle(fnd::localized("Use Wind Meter"));
    windMeterButton_->setTitleColor(white);
    windMeterButton_->titleLabel()->setBackgroundColor(gfx::Color::clearColor());
    windMeterButton_->layer().setCornerRadius(8);
    windMeterButton_->layer().setBorderWidth(0.25);
    windMeterButton_->layer().setBorderColor(gfx::Color::lightGrayColor());
    windMeterButton_->addTarget(self, &EditWindViewController::windMeterAction,
                                ui::ControlEvent::TouchUpInside);
    root->addSubview(windMeterButton_);
    if (const auto panels = std::dynamic_pointer_cast<ui::ScrollView>(root)) {
        panels->setContentSize({width, windMeterButton_->frame().maxY() + kWindEditorFootRoom});
    }
}

void EditWindViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/edit_wind", kProductWord));
    loadValues();
}

void EditWindViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
}

std::string EditWindViewController::directionText(int degrees) const {
    return fnd::format("%@ / %d°", NSNumber::directionString(static_cast<float>(degrees)), degrees);
}

void EditWindViewController::loadValues() {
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

void EditWindViewController::appplicationIsActive() {
    loadValues();
}

void EditWindViewController::lowValueControlStepperChanged() {
    double value = lowRangeValueStepper_->value();
    if (value > highRangeValueStepper_->value()) {
        lowRangeValueStepper_->setValue(highRangeValueStepper_->value());
        value = highRangeValueStepper_->value();
    }
    lowRangeValueLabel_->setText(fnd::format("%d", static_cast<int>(value)));
}

void EditWindViewController::highValueControlStepperChanged() {
    double value = highRangeValueStepper_->value();
    if (value < lowRangeValueStepper_->value()) {
        highRangeValueStepper_->setValue(lowRangeValueStepper_->value());
        value = lowRangeValueStepper_->value();
    }
    highRangeValueLabel_->setText(fnd::format("%d", static_cast<int>(value)));
}

void EditWindViewController::windDirectionSliderAction() {
    windDirectionValueLabel_->setText(directionText(static_cast<int>(windDirectionValueSlider_->value())));
}

float EditWindViewController::convertWindUnitsToMPS(float value) const {
    return (utils_ ? utils_ : TLUtils::init())->convertWindUnitsToMPS(value);
}

void EditWindViewController::save() {
    const float average = convertWindUnitsToMPS(static_cast<float>(lowRangeValueStepper_->value()));
    const float gust = convertWindUnitsToMPS(static_cast<float>(highRangeValueStepper_->value()));
    const int direction = static_cast<int>(windDirectionValueSlider_->value());
    const auto settings = KRAPI::userDefaults();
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
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void EditWindViewController::windMeterAction() {
    auto& application = ui::Application::shared();
    const std::string address = fnd::format(kWindMeterAddressFormat, kProductWord);
    if (application.canOpenURL(address) && application.openURL(address)) {
        return;
    }
    const std::string store = windMeterStoreAddress();
    fnd::Log::info("no wind-meter application answers " + address + ": opening its store page");
    if (!application.openURL(store)) {
        fnd::Log::warning("the wind meter's store page cannot be opened: " + store);
    }
}
