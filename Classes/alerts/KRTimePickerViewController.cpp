/*
 * Edits an alert's start and end time with one time wheel shared by two table rows. When the
 * screen has appeared, both times are copied from the alert, the first row is selected and the
 * wheel is set to it. From then on the table's selection decides which copy the wheel shows and
 * changes. On leaving, the copies are compared as times of day and either both written to the
 * alert or both refused with a warning, then dropped. The alert is held weakly and may be gone at
 * any of these steps.
 */
#include "Classes/alerts/KRTimePickerViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/alerts/KRPickerScreenStyle.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kTimePickerSecondsPerDay = 86400;
constexpr double kTimeWheelHeight = 200;
// Upright, the parts stack to 222 + 146 + 7 + 20 = 395 points, the least height at which
// layOutControls keeps them below one another.
constexpr double kTimeRowsTop = 222;
// Beside the wheel, below its top edge as the rows stand below it upright.
constexpr double kTimeRowsTopBeside = 22;
constexpr double kTimeRowsHeight = 146;
constexpr double kTimeNoteGap = 7;
constexpr double kTimeNoteHeight = 20;
// These paths must match the order in which loadView adds the rows, because editedTime tells the
// times apart by path alone.
constexpr ui::IndexPath kBeginRowPath = ui::IndexPath::forRow(0, 0);
constexpr ui::IndexPath kEndRowPath = ui::IndexPath::forRow(1, 0);

std::shared_ptr<KRLabelValueTableCell> timeRow(const char* reuseIdentifier, const char* label) {
    auto row = KRLabelValueTableCell::initWithDisclosureIndicator(false, true, false, reuseIdentifier);
    row->label()->setText(fnd::LocalizedStrings::localizedString(label));
    // Both rows share this action; setTimePicker finds out from the table's selection which of
    // them was chosen.
    row->setDidSelectRow(&KRTimePickerViewController::setTimePicker);
    return row;
}

} // namespace

KRTimePickerViewController::KRTimePickerViewController(fnd::Passkey key) : SXTableViewController(key) {}

KRTimePickerViewController::~KRTimePickerViewController() = default;

std::shared_ptr<KRTimePickerViewController> KRTimePickerViewController::init() {
    return fnd::make<KRTimePickerViewController>();
}

std::string KRTimePickerViewController::className() const {
    return "KRTimePickerViewController";
}

void KRTimePickerViewController::loadView() {
    SXTableViewController::loadView();
    const bool tablet = fnd::Device::isTablet();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    const auto& root = view();
    root->setFrame({0, 0, screen.width(), screen.height() - (tablet ? 57 : 112)});
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::White);

    const auto& table = tableView();
    table->setContentInset({15, 0, 0, 0});
    table->setSeparatorColor(gfx::Color::withWhite(41 / 255.0));
    table->setScrollEnabled(false);

    // The wheel, the rows and the note are laid out whenever the screen's
    // size changes: shown, turned.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Captured weakly because the controller's view tree owns this host and its callback; a strong
    // pointer would form a cycle.
    auto layoutHost = fnd::make<ui::ContainerView>(root->bounds(), [weakSelf](ui::ContainerView&) {
        if (const auto self = std::static_pointer_cast<KRTimePickerViewController>(weakSelf.lock())) {
            self->layOutControls();
        }
    });
    layoutHost->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                    ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(layoutHost);
    // Moves the table into the host, so that its frame is set in the same coordinates as the wheel
    // and the note.
    layoutHost->addSubview(table);

    timePicker_ = fnd::make<ui::DatePicker>();
    timePicker_->setDatePickerMode(ui::DatePickerMode::Time);
    if (auto self = std::dynamic_pointer_cast<KRTimePickerViewController>(weak_from_this().lock())) {
        timePicker_->addTarget(self, &KRTimePickerViewController::timeChanged,
                               ui::ControlEvent::ValueChanged);
    }
    layoutHost->addSubview(timePicker_);

    startTimeCell_ = timeRow("beginTimeCell", "Begin");
    endTimeCell_ = timeRow("endTimeCell", "End");
    addSectionWithRows({startTimeCell_, endTimeCell_});

    note_ = fnd::make<ui::Label>();
    note_->setText(fnd::LocalizedStrings::localizedString("Times are local to spot."));
    note_->setTextColor(gfx::Color::withWhite(193 / 255.0));
    note_->setFont(gfx::Font::systemFont(12));
    note_->setTextAlignment(gfx::TextAlignment::Center);
    note_->setBackgroundColor(gfx::Color::clearColor());
    layoutHost->addSubview(note_);
    // The host may have been laid out before the wheel and the note existed, when layOutControls
    // returns early, so the first full layout is done here.
    layOutControls();
}

void KRTimePickerViewController::layOutControls() {
    const auto root = viewIfLoaded();
    // The wheel and the note are made late in loadView, and a layout pass or a rotation may come
    // before them.
    if (!root || !timePicker_ || !note_) {
        return;
    }
    const gfx::Size size = root->bounds().size;
    const auto& table = tableView();
    if (size.height >= kTimeRowsTop + kTimeRowsHeight + kTimeNoteGap + kTimeNoteHeight) {
        timePicker_->setFrame({0, 0, size.width, kTimeWheelHeight});
        table->setFrame({10, kTimeRowsTop, std::max(0.0, size.width - 20), kTimeRowsHeight});
        note_->setFrame({10, kTimeRowsTop + kTimeRowsHeight + kTimeNoteGap, std::max(0.0, size.width - 20),
                         kTimeNoteHeight});
        return;
    }
    // Example for a width of 480: the wheel takes 0 to 240, the rows start at 250 and are 480 -
    // 240 - 20 = 220 wide, ending 10 points before the edge. Rounding down keeps the split on a
    // whole point for odd widths.
    const double half = std::floor(size.width / 2);
    const double rowsWidth = std::max(0.0, size.width - half - 20);
    timePicker_->setFrame({0, 0, half, kTimeWheelHeight});
    table->setFrame({half + 10, kTimeRowsTopBeside, rowsWidth, kTimeRowsHeight});
    note_->setFrame(
        {half + 10, kTimeRowsTopBeside + kTimeRowsHeight + kTimeNoteGap, rowsWidth, kTimeNoteHeight});
}

void KRTimePickerViewController::viewDidLoad() {
    SXTableViewController::viewDidLoad();
    KRPickerScreenStyle::styleNavigationBar(*this, 150, "Time Range", true);
}

void KRTimePickerViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    const auto working = alert();
    if (!working) {
        KR_REPORT_ASSERT("The time picker has no alert.");
        return;
    }
    // Fresh copies are taken at each appearance, since viewWillDisappear clears them. Editing
    // works on these, so the alert stays unchanged until the screen is left.
    newStartTime_ = working->startTime();
    newEndTime_ = working->endTime();
    showTimes();
    // The row must be selected before setTimePicker is called, which reads the selection and
    // reports an assertion if there is none. The cell passed to it is not looked at.
    tableView()->selectRowAtIndexPath(kBeginRowPath, true, ui::TableViewScrollPosition::None);
    setTimePicker(*startTimeCell_);
}

void KRTimePickerViewController::showTimes() {
    startTimeCell_->value()->setText(newStartTime_ ? KRAlert::copyTimeAsString(*newStartTime_)
                                                   : std::string());
    endTimeCell_->value()->setText(newEndTime_ ? KRAlert::copyTimeAsString(*newEndTime_) : std::string());
}

KRTimePickerViewController::EditedTime KRTimePickerViewController::editedTime() const {
    // With no table or no selection this is empty and equals neither path, so the result is None.
    const auto selected = tableView() ? tableView()->indexPathForSelectedRow() : std::nullopt;
    if (selected == kBeginRowPath) {
        return EditedTime::Start;
    }
    if (selected == kEndRowPath) {
        return EditedTime::End;
    }
    return EditedTime::None;
}

void KRTimePickerViewController::setTimePicker(SXTableViewRow&) {
    std::optional<double> shown;
    switch (editedTime()) {
    case EditedTime::Start:
        shown = newStartTime_;
        break;
    case EditedTime::End:
        shown = newEndTime_;
        break;
    case EditedTime::None:
        KR_REPORT_ASSERT("Neither time row is selected.");
        return;
    }
    // A time that was never set leaves the wheel where it stands; the copy stays empty until the
    // user turns the wheel.
    if (shown) {
        timePicker_->setDate(*shown, true);
    }
}

void KRTimePickerViewController::timeChanged() {
    // The wheel yields a full moment, day included, and it is stored as such; the day is
    // disregarded when the screen is left.
    const double time = timePicker_->date();
    switch (editedTime()) {
    case EditedTime::Start:
        newStartTime_ = time;
        break;
    case EditedTime::End:
        newEndTime_ = time;
        break;
    case EditedTime::None:
        KR_REPORT_ASSERT("Neither time row is selected.");
        return;
    }
    showTimes();
}

// Shifts the moment by the zone's offset at that very moment, so daylight saving is accounted for,
// and keeps the remainder of a day. Example: 84600 (23:30 GMT) with an offset of 3600 gives 88200,
// and from that 1800, which is 00:30.
double KRTimePickerViewController::secondsSinceMidnight(double time) {
    const double local = time + fnd::TimeZone::device().secondsFromGMT(time);
    const double seconds = std::fmod(local, kTimePickerSecondsPerDay);
    // fmod keeps the sign of its first argument, so moments before zero need a day added: -3600
    // becomes 82800, or 23:00. The result stays from 0 up to, but not including, 86400.
    return seconds < 0 ? seconds + kTimePickerSecondsPerDay : seconds;
}

void KRTimePickerViewController::viewWillDisappear(bool animated) {
    SXTableViewController::viewWillDisappear(animated);
    const auto working = alert();
    // Both times are needed for a comparison; if either is missing, nothing is written and no
    // warning appears.
    if (working && newStartTime_ && newEndTime_) {
        // The wheel's moments may fall on another day than the stored ones:
        // only the times of day are compared.
        if (secondsSinceMidnight(*newStartTime_) < secondsSinceMidnight(*newEndTime_)) {
            working->setStartTime(newStartTime_);
            working->setEndTime(newEndTime_);
        } else {
            KRPickerScreenStyle::showWarning(kRefusedWindowMessage);
        }
    }
    // Cleared whether accepted or refused, so a refused window is forgotten and the next visit
    // starts from the alert's times.
    newStartTime_.reset();
    newEndTime_.reset();
}

bool KRTimePickerViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRTimePickerViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    layOutControls();
}
