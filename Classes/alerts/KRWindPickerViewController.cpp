#include "Classes/alerts/KRWindPickerViewController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRPickerScreenStyle.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"

namespace {

std::shared_ptr<ui::Label> windPickerHeading(const gfx::Rect& frame, const std::string& text) {
    auto label = fnd::make<ui::Label>(frame);
    label->setText(fnd::LocalizedStrings::localizedString(text));
    label->setFont(gfx::Font::boldSystemFont(16));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setShadowColor(gfx::Color::withWhite(0, 0.5));
    return label;
}

} // namespace

KRWindPickerViewController::KRWindPickerViewController(fnd::Passkey key) : ui::ViewController(key) {}

KRWindPickerViewController::~KRWindPickerViewController() = default;

std::shared_ptr<KRWindPickerViewController> KRWindPickerViewController::init() {
    return fnd::make<KRWindPickerViewController>();
}

std::string KRWindPickerViewController::className() const {
    return "KRWindPickerViewController";
}

void KRWindPickerViewController::loadView() {
    const bool tablet = fnd::Device::isTablet();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    auto root = fnd::make<ui::View>(gfx::Rect(0, 0, screen.width(), screen.height() - (tablet ? 57 : 112)));
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);

    windPickerView_ = fnd::make<ui::PickerView>(gfx::Rect(0, 40, screen.width(), 200));
    windPickerView_->setTintColor(gfx::Color::whiteColor());
    windPickerView_->setShowsSelectionIndicator(true);
    if (auto self = std::dynamic_pointer_cast<KRWindPickerViewController>(weak_from_this().lock())) {
        windPickerView_->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
        windPickerView_->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    }
    root->addSubview(windPickerView_);

    root->addSubview(windPickerHeading({tablet ? 230.0 : 10.0, 15, 150, 20}, "Minimum"));
    root->addSubview(windPickerHeading({tablet ? 375.0 : 150.0, 15, 150, 20}, "Maximum"));

    triggerControl_ = fnd::make<ui::SegmentedControl>(
        std::vector<std::string>{fnd::LocalizedStrings::localizedString("Average"),
                                 fnd::LocalizedStrings::localizedString("GUST")},
        gfx::Rect(20, 280, tablet ? 728 : 280, 40));
    triggerControl_->setSelectedSegmentIndex(0);
    triggerControl_->setTintColor(gfx::Color::whiteColor());
    root->addSubview(triggerControl_);

    auto note = fnd::make<ui::Label>(gfx::Rect(10, 325, tablet ? 748 : 300, 30));
    note->setText(fnd::LocalizedStrings::localizedString(
        "Some spots do not report \"Gust\". Consequently a trigger \"Gust\" will not fire."));
    note->setTextColor(gfx::Color::withWhite(193 / 255.0));
    note->setFont(gfx::Font::systemFont(12));
    note->setNumberOfLines(0);
    note->setTextAlignment(gfx::TextAlignment::Center);
    note->setBackgroundColor(gfx::Color::clearColor());
    root->addSubview(note);
    setView(std::move(root));
}

void KRWindPickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    KRPickerScreenStyle::styleNavigationBar(*this, fnd::Device::isTablet() ? 400 : 150,
                                            "Trigger Alert between...", false);
}

std::int64_t KRWindPickerViewController::readUnitSetting() const {
    const auto manager = dataManager();
    return manager ? static_cast<std::int64_t>(manager->unitSettingIndex("units_wind_speed"))
                   : UnitSetting::kNeverStoredIndex;
}

void KRWindPickerViewController::rebuildValues() {
    values_.clear();
    const auto manager = dataManager();
    if (!manager) {
        return;
    }
    const auto unit = static_cast<std::uint64_t>(unitSettingsValue_);
    const float low = std::floor(manager->convertFromMPSSpeedValue(0, unit));
    const float high = std::ceil(manager->convertFromMPSSpeedValue(kWheelTopMetresPerSecond, unit));
    for (float value = low; value <= high; value += 1) {
        values_.push_back(value);
    }
}

void KRWindPickerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (!alert()) {
        KR_REPORT_ASSERT("The wind picker has no alert.");
    }
    if (!dataManager()) {
        KR_REPORT_ASSERT("The wind picker has no data manager.");
    }
    unitSettingsValue_ = readUnitSetting();
    const auto manager = dataManager();
    unitString_ =
        manager ? manager->speedUnitAbbreviationOf(static_cast<std::uint64_t>(unitSettingsValue_)) : "";
    rebuildValues();
    if (windPickerView_) {
        windPickerView_->reloadAllComponents();
    }
}

void KRWindPickerViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    unitSettingsValue_ = readUnitSetting();
    const auto working = alert();
    const auto manager = dataManager();
    if (!working || !manager || !windPickerView_) {
        return;
    }
    const auto unit = static_cast<std::uint64_t>(unitSettingsValue_);
    const float minimum = manager->convertFromMPSSpeedValue(working->minimumWind(), unit);
    const long minimumRow = getRowNumber(minimum);
    minimumBeyondWheelRow_ = wheelHolds(minimum) ? std::nullopt : std::optional(minimumRow);
    windPickerView_->selectRow(minimumRow, kMinimumComponent, true);
    maximumBeyondWheelRow_.reset();
    long maximumRow = static_cast<long>(values_.size());
    if (!working->unboundedMaximumWind()) {
        const float maximum = manager->convertFromMPSSpeedValue(working->maximumWind(), unit);
        maximumRow = getRowNumber(maximum);
        if (!wheelHolds(maximum)) {
            maximumBeyondWheelRow_ = maximumRow;
        }
    }
    windPickerView_->selectRow(maximumRow, kMaximumComponent, true);
    triggerControl_->setSelectedSegmentIndex(working->averageTrigger() ? 0 : 1);
}

void KRWindPickerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    const auto working = alert();
    const auto manager = dataManager();
    if (!working || !manager || values_.empty() || !windPickerView_) {
        return;
    }
    // A threshold beyond the wheel is not replaced by the wheel's end unless
    // the user turns that wheel: leaving untouched changes nothing.
    const float minimum = chosenThreshold(kMinimumComponent, minimumBeyondWheelRow_, working->minimumWind());
    const long maximumRow = windPickerView_->selectedRowInComponent(kMaximumComponent);
    const bool unbounded = maximumRow >= static_cast<long>(values_.size());
    float maximum = 0;
    if (!unbounded) {
        maximum = chosenThreshold(kMaximumComponent, maximumBeyondWheelRow_, working->maximumWind());
        if (!(minimum < maximum)) {
            KRPickerScreenStyle::showWarning(kRefusedRangeMessage);
            return;
        }
    }
    working->setMinimumWind(minimum);
    working->setMaximumWind(maximum);
    working->setUnboundedMaximumWind(unbounded);
    working->setAverageTrigger(triggerControl_->selectedSegmentIndex() == 0);
}

bool KRWindPickerViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRWindPickerViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    layOutWheel();
}

void KRWindPickerViewController::layOutWheel() {
    if (!windPickerView_) {
        return;
    }
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    windPickerView_->setFrame({0, 40, screen.width(), windPickerView_->frame().height()});
}

float KRWindPickerViewController::chosenThreshold(long component, std::optional<long> beyondWheelRow,
                                                  float threshold) const {
    const long row = windPickerView_->selectedRowInComponent(component);
    if (row == beyondWheelRow) {
        return threshold;
    }
    const float shown =
        values_[static_cast<std::size_t>(std::clamp(row, 0L, static_cast<long>(values_.size()) - 1))];
    const auto manager = dataManager();
    return manager ? manager->convertToMPSSpeedValue(shown, static_cast<std::uint64_t>(unitSettingsValue_))
                   : 0;
}

bool KRWindPickerViewController::wheelHolds(float speed) const {
    return std::any_of(values_.begin(), values_.end(),
                       [speed](float value) { return speed - 0.5f < value && value <= speed + 0.5f; });
}

long KRWindPickerViewController::getRowNumber(float speed) const {
    for (std::size_t index = 0; index < values_.size(); ++index) {
        if (speed - 0.5f < values_[index] && values_[index] <= speed + 0.5f) {
            return static_cast<long>(index);
        }
    }
    const float first = values_.empty() ? 0 : values_.front();
    const float last = values_.empty() ? 0 : values_.back();
    KR_REPORT_ERROR("Invalid wind threshold value: %f (%f - %f)", static_cast<double>(speed),
                    static_cast<double>(first), static_cast<double>(last));
    // A stored threshold beyond the wheel shows the nearest end of it, so
    // that leaving unchanged keeps the value closest to the stored one.
    return !values_.empty() && speed > last ? static_cast<long>(values_.size()) - 1 : 0;
}

long KRWindPickerViewController::numberOfComponentsInPickerView(ui::PickerView&) {
    return 2;
}

long KRWindPickerViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, long component) {
    const auto count = static_cast<long>(values_.size());
    return component == kMaximumComponent ? count + 1 : count;
}

std::optional<gfx::AttributedString>
KRWindPickerViewController::pickerViewAttributedTitleForRowForComponent(ui::PickerView&, long row,
                                                                        long component) {
    std::string title;
    if (row >= 0 && row < static_cast<long>(values_.size())) {
        title = fnd::format("%li %@", static_cast<long>(values_[static_cast<std::size_t>(row)]), unitString_);
    } else if (component == kMaximumComponent && row == static_cast<long>(values_.size())) {
        title = fnd::LocalizedStrings::localizedString("Any");
    }
    return gfx::AttributedString(std::move(title), {.color = gfx::Color::whiteColor()});
}

void KRWindPickerViewController::pickerViewDidSelectRowInComponent(ui::PickerView&, long, long component) {
    (component == kMinimumComponent ? minimumBeyondWheelRow_ : maximumBeyondWheelRow_).reset();
}

double KRWindPickerViewController::pickerViewWidthForComponent(ui::PickerView&, long) {
    return kComponentWidth;
}

double KRWindPickerViewController::pickerViewRowHeightForComponent(ui::PickerView&, long) {
    return kRowHeight;
}
