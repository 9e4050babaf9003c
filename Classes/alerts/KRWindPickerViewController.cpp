/*
 * Lets the user set an alert's wind range with a minimum and a maximum wheel, and choose between
 * average wind and gust as its trigger. The alert stores metres per second, while the wheels show
 * whole steps in the user's unit, so speeds are converted on the way in and back on the way out.
 * Before appearing, the screen builds the wheels' values; after appearing, it selects the rows for
 * the alert's thresholds; on leaving, it reads the rows and writes everything or, for an empty
 * range, nothing. A stored speed that no row matches is remembered by its row, so that it survives
 * an untouched visit.
 */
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
#include "platform/ui/ContainerView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"

namespace {

constexpr double kWheelTop = 40;
constexpr double kWheelHeight = 200;
constexpr double kHeadingTop = 15;
constexpr double kHeadingWidth = 150;
constexpr double kHeadingHeight = 20;
constexpr double kTriggerTop = 280;
constexpr double kTriggerHeight = 40;
constexpr double kNoteTop = 325;
constexpr double kNoteHeight = 30;
// Beside the wheels (a phone held sideways), the switch stands level with
// the wheels' upper rows and the note below it.
constexpr double kTriggerTopBeside = kWheelTop + 40;
constexpr double kNoteGapBeside = 5;

std::shared_ptr<ui::Label> windPickerHeading(const std::string& text) {
    auto label = fnd::make<ui::Label>();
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
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto root = fnd::make<ui::ContainerView>(
        gfx::Rect(0, 0, screen.width(), screen.height() - (tablet ? 57 : 112)),
        [weakSelf](ui::ContainerView&) {
            // The view outlives no strong reference from here: the pointer is weak, as the
            // controller owns the view and the view owns this callback.
            if (const auto self = std::static_pointer_cast<KRWindPickerViewController>(weakSelf.lock())) {
                self->layOutControls();
            }
        });
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);

    windPickerView_ = fnd::make<ui::PickerView>();
    windPickerView_->setTintColor(gfx::Color::whiteColor());
    windPickerView_->setShowsSelectionIndicator(true);
    // The picker gets weak references to the controller, which owns it, so neither keeps the other
    // alive.
    if (auto self = std::dynamic_pointer_cast<KRWindPickerViewController>(weak_from_this().lock())) {
        windPickerView_->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
        windPickerView_->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    }
    root->addSubview(windPickerView_);

    minimumHeading_ = windPickerHeading("Minimum");
    root->addSubview(minimumHeading_);
    maximumHeading_ = windPickerHeading("Maximum");
    root->addSubview(maximumHeading_);

    // The order matters: segment 0 is read and written as the average trigger elsewhere, and
    // segment 1 stands for gust.
    triggerControl_ = fnd::make<ui::SegmentedControl>(std::vector<std::string>{
        fnd::LocalizedStrings::localizedString("Average"), fnd::LocalizedStrings::localizedString("GUST")});
    triggerControl_->setSelectedSegmentIndex(0);
    triggerControl_->setTintColor(gfx::Color::whiteColor());
    root->addSubview(triggerControl_);

    note_ = fnd::make<ui::Label>();
    note_->setText(fnd::LocalizedStrings::localizedString(
        "Some spots do not report \"Gust\". Consequently a trigger \"Gust\" will not fire."));
    note_->setTextColor(gfx::Color::withWhite(193 / 255.0));
    note_->setFont(gfx::Font::systemFont(12));
    note_->setNumberOfLines(0);
    note_->setTextAlignment(gfx::TextAlignment::Center);
    note_->setBackgroundColor(gfx::Color::clearColor());
    root->addSubview(note_);
    setView(std::move(root));
    // Must follow setView, because layOutControls takes its size from the loaded view and does
    // nothing without one.
    layOutControls();
}

// The wheels stand centred in their width, so each heading is centred over
// its own wheel, wherever that lies. Where the screen is too low for the
// switch and the note below the wheels (a phone held sideways), they stand
// beside them, in reach.
void KRWindPickerViewController::layOutControls() {
    const auto root = viewIfLoaded();
    if (!root || !windPickerView_) {
        return;
    }
    const gfx::Size size = root->bounds().size;
    // The stacked layout needs 325 + 30 = 355 points of height. A view 368 high gets it; one 208
    // high puts the switch and the note beside the wheels.
    const bool below = size.height >= kNoteTop + kNoteHeight;
    const double wheelWidth = below ? size.width : std::floor(size.width / 2);
    windPickerView_->setFrame({0, kWheelTop, wheelWidth, kWheelHeight});
    // Asks the picker where a wheel lies, so the picker's frame has to be set before this is
    // called. The answer is in the picker's coordinates and is converted to those of the root
    // view, where the headings live.
    const auto placeHeading = [this, &root](ui::Label& heading, long component) {
        const gfx::Rect wheel =
            windPickerView_->convertRectToView(windPickerView_->rectForComponent(component), root.get());
        heading.setFrame({wheel.midX() - kHeadingWidth / 2, kHeadingTop, kHeadingWidth, kHeadingHeight});
    };
    placeHeading(*minimumHeading_, kMinimumComponent);
    placeHeading(*maximumHeading_, kMaximumComponent);
    if (below) {
        triggerControl_->setFrame({20, kTriggerTop, std::max(0.0, size.width - 40), kTriggerHeight});
        note_->setFrame({10, kNoteTop, std::max(0.0, size.width - 20), kNoteHeight});
        return;
    }
    // Example for a width of 480: the wheels take 240, so the switch and the note start at 250 and
    // are 480 - 250 - 20 = 210 wide, leaving 20 points at the edge.
    const double left = wheelWidth + 10;
    const double width = std::max(0.0, size.width - left - 20);
    triggerControl_->setFrame({left, kTriggerTopBeside, width, kTriggerHeight});
    const double noteTop = kTriggerTopBeside + kTriggerHeight + kNoteGapBeside;
    // The narrower column may wrap the note over more lines, so its height is measured, with the
    // usual height as the least.
    const double noteHeight = std::max(kNoteHeight, note_->sizeThatFits({width, 0}).height);
    note_->setFrame({left, noteTop, width, noteHeight});
}

void KRWindPickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    KRPickerScreenStyle::styleNavigationBar(*this, fnd::Device::isTablet() ? 400 : 150,
                                            "Trigger Alert between...", false);
}

std::int64_t KRWindPickerViewController::readUnitSetting() const {
    const auto manager = dataManager();
    // Without a data manager the index for a setting that was never stored is used, so callers get
    // a value in either case.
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
    // Rounding outwards makes the whole steps cover the full range. If the top speed converts to
    // 97.2, the rows run from 0 to 98, 99 in all, and the row number is the value less the first
    // one.
    const float low = std::floor(manager->convertFromMPSSpeedValue(0, unit));
    const float high = std::ceil(manager->convertFromMPSSpeedValue(kWheelTopMetresPerSecond, unit));
    for (float value = low; value <= high; value += 1) {
        values_.push_back(value);
    }
}

void KRWindPickerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (!alert()) {
        // Reported, but not a reason to stop: the steps below cope with a missing alert or
        // manager, and without a manager the wheels have no speeds.
        KR_REPORT_ASSERT("The wind picker has no alert.");
    }
    if (!dataManager()) {
        KR_REPORT_ASSERT("The wind picker has no data manager.");
    }
    // The unit has to be read first, since the abbreviation and the values depend on it, and the
    // picker is reloaded last, because it asks for row counts and titles from both.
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
    // Remembers the row standing in for a speed the wheel can't show. With rows 0 to 98 and a
    // stored minimum that converts to 120, row 98 is selected and 98 is kept here, so
    // chosenThreshold can tell that the wheel was left alone.
    minimumBeyondWheelRow_ = wheelHolds(minimum) ? std::nullopt : std::optional(minimumRow);
    windPickerView_->selectRow(minimumRow, kMinimumComponent, true);
    // Cleared up front, as an unbounded maximum skips the block below and must not inherit a row
    // from an earlier visit.
    maximumBeyondWheelRow_.reset();
    // One past the last speed is the row "Any", which means no upper limit.
    long maximumRow = static_cast<long>(values_.size());
    if (!working->unboundedMaximumWind()) {
        const float maximum = manager->convertFromMPSSpeedValue(working->maximumWind(), unit);
        maximumRow = getRowNumber(maximum);
        if (!wheelHolds(maximum)) {
            maximumBeyondWheelRow_ = maximumRow;
        }
    }
    windPickerView_->selectRow(maximumRow, kMaximumComponent, true);
    // Average is the first segment, gust the second; viewWillDisappear reads the switch the same
    // way.
    triggerControl_->setSelectedSegmentIndex(working->averageTrigger() ? 0 : 1);
}

void KRWindPickerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    const auto working = alert();
    const auto manager = dataManager();
    // Without values there are no speeds to read from the wheels, and chosenThreshold would have
    // nothing to index, so the alert is left as it is.
    if (!working || !manager || values_.empty() || !windPickerView_) {
        return;
    }
    // A threshold beyond the wheel is not replaced by the wheel's end unless
    // the user turns that wheel: leaving untouched changes nothing.
    const float minimum = chosenThreshold(kMinimumComponent, minimumBeyondWheelRow_, working->minimumWind());
    const long maximumRow = windPickerView_->selectedRowInComponent(kMaximumComponent);
    // The row after the last speed is "Any". It has no value in values_, so the maximum is not
    // looked up and the range check is skipped.
    const bool unbounded = maximumRow >= static_cast<long>(values_.size());
    float maximum = 0;
    if (!unbounded) {
        maximum = chosenThreshold(kMaximumComponent, maximumBeyondWheelRow_, working->maximumWind());
        // Compared in metres per second, after conversion. Equal thresholds are refused too.
        // Returning here keeps the alert as a whole unchanged, the trigger included.
        if (!(minimum < maximum)) {
            KRPickerScreenStyle::showWarning(kRefusedRangeMessage);
            return;
        }
    }
    working->setMinimumWind(minimum);
    // With "Any" chosen this stores 0, so the maximum has a meaning only together with the
    // unbounded flag set next.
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
    layOutControls();
}

// Returns a threshold in metres per second. The stored one passes through without conversion while
// its wheel still rests on the remembered row; otherwise the selected row's value is converted
// back from the user's unit.
float KRWindPickerViewController::chosenThreshold(long component, std::optional<long> beyondWheelRow,
                                                  float threshold) const {
    const long row = windPickerView_->selectedRowInComponent(component);
    // An empty marker equals no row, so a threshold the wheel can show is read from the wheel.
    if (row == beyondWheelRow) {
        return threshold;
    }
    // The clamp turns a row of -1 into the first one and a row past the end into the last. It
    // needs at least one value, which viewWillDisappear checks before calling.
    const float shown =
        values_[static_cast<std::size_t>(std::clamp(row, 0L, static_cast<long>(values_.size()) - 1))];
    const auto manager = dataManager();
    return manager ? manager->convertToMPSSpeedValue(shown, static_cast<std::uint64_t>(unitSettingsValue_))
                   : 0;
}

// Uses the same test as getRowNumber, and the two must stay alike: a speed found by one but not by
// the other would get a wrong marker in viewDidAppear.
bool KRWindPickerViewController::wheelHolds(float speed) const {
    return std::any_of(values_.begin(), values_.end(),
                       [speed](float value) { return speed - 0.5f < value && value <= speed + 0.5f; });
}

long KRWindPickerViewController::getRowNumber(float speed) const {
    for (std::size_t index = 0; index < values_.size(); ++index) {
        // Finds the nearest whole step, with the interval open below and closed above so that
        // halves go up and just one row matches. A speed of 12.4 accepts values above 11.9 up to
        // 12.9, hence 12; 7.5 accepts values above 7 up to 8, hence 8.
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
    // The maximum wheel has one more row for "Any"; the same extra index is used when selecting,
    // reading and titling it.
    return component == kMaximumComponent ? count + 1 : count;
}

std::optional<gfx::AttributedString>
KRWindPickerViewController::pickerViewAttributedTitleForRowForComponent(ui::PickerView&, long row,
                                                                        long component) {
    std::string title;
    if (row >= 0 && row < static_cast<long>(values_.size())) {
        // The values are whole numbers held as floats, so the cast to long drops nothing and the
        // title shows no decimals.
        title = fnd::format("%li %@", static_cast<long>(values_[static_cast<std::size_t>(row)]), unitString_);
    } else if (component == kMaximumComponent && row == static_cast<long>(values_.size())) {
        title = fnd::LocalizedStrings::localizedString("Any");
    }
    // A row outside both ranges gets an empty title.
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
