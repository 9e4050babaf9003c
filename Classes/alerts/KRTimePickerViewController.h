#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewController.h"

namespace ui {
class DatePicker;
class Label;
}
class KRAlert;
class KRLabelValueTableCell;
class SXTableViewRow;

// Sets the daily window in which an alert may fire: a time wheel and the
// rows "Begin" and "End", the selected row choosing which time the wheel
// edits. It edits copies of both times and writes them into the alert when
// it is left, unless the start is not earlier than the end. Times are times
// of day at the spot, compared within one day: no window crosses midnight.
class KRTimePickerViewController : public SXTableViewController {
public:
    explicit KRTimePickerViewController(fnd::Passkey);
    ~KRTimePickerViewController() override;

    static std::shared_ptr<KRTimePickerViewController> init();

    std::string className() const override;

    // The editor's working copy, not owned.
    std::shared_ptr<KRAlert> alert() const { return alert_.lock(); }
    void setAlert(std::weak_ptr<KRAlert> alert) { alert_ = std::move(alert); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // Both rows' action: the wheel shows the selected row's time.
    void setTimePicker(SXTableViewRow& row);
    // The wheel's action: its time becomes the selected row's.
    void timeChanged();

    const std::shared_ptr<ui::DatePicker>& timePicker() const { return timePicker_; }
    const std::shared_ptr<KRLabelValueTableCell>& startTimeCell() const { return startTimeCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& endTimeCell() const { return endTimeCell_; }
    const std::optional<double>& newStartTime() const { return newStartTime_; }
    const std::optional<double>& newEndTime() const { return newEndTime_; }

    // Seconds since the device's midnight of the moment's day.
    static double secondsSinceMidnight(double time);

    static constexpr const char* kRefusedWindowMessage = "Start time must be prior end time.";

private:
    enum class EditedTime { None, Start, End };
    EditedTime editedTime() const;
    void showTimes();
    // The wheel, the Begin and End rows and the note from the screen's size
    // as it is now: the rows below the wheel where there is room, beside it
    // on a phone held sideways.
    void layOutControls();

    std::weak_ptr<KRAlert> alert_;
    std::shared_ptr<ui::DatePicker> timePicker_;
    std::shared_ptr<ui::Label> note_;
    std::shared_ptr<KRLabelValueTableCell> startTimeCell_;
    std::shared_ptr<KRLabelValueTableCell> endTimeCell_;
    std::optional<double> newStartTime_;
    std::optional<double> newEndTime_;
};
