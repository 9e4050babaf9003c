/*
 * Edits one alert in a table form, working on a copy so that the edited alert changes only once
 * the server has taken something. setAlert fills the copy, viewWillAppear shows it in the rows,
 * and the switches, option lists and pickers write back into it. Saving sends a new alert as one
 * request and an existing one as two, whose results meet in finishUpdateIfBothDone. The activity
 * state marks the form busy and holds back a second save, a delete or a cancel. A save, delete or
 * device request member is emptied once its result is handled, so null means that no answer is
 * awaited.
 */
#include "Classes/alerts/KRAlertViewController.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRDirectionPickerViewController.h"
#include "Classes/alerts/KRPickerScreenStyle.h"
#include "Classes/alerts/KRTimePickerViewController.h"
#include "Classes/alerts/KRWindPickerViewController.h"
#include "Classes/alerts/KRWindroseTableCell.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSwitchTableCell.h"
#include "Classes/controls/KRThreeLabelValueTableCell.h"
#include "Classes/controls/KRTwoLabelValueTableCell.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedList.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

// Taken off the screen height for the table in loadView: a screen 480 high leaves a table of 368.
constexpr double kAlertFormBottomSpace = 112;
constexpr double kAlertFormTabletInset = 160;
constexpr double kAlertFormPhoneInset = 100;
// Marks the delete question, so that the dismiss handler can tell it from other alert views.
constexpr int kAlertFormDeleteTag = 1;
// The two requests of an update, told apart when a transfer fails. Add and delete pass kUpdateHalf
// as well, but requestFailed handles them before it looks at the half.
constexpr int kUpdateHalf = 0;
constexpr int kStatusHalf = 1;

// May be negative; minimumText and maximumText raise it to 0 before they use it as an unsigned
// unit.
std::int64_t alertFormSpeedUnit() {
    return UnitSetting::index(*KRAPI::userDefaults(), "units_wind_speed");
}

// The stored model list is one string of ids joined by commas: "a,c" gives "a" and "c". No value
// and an empty string both give an empty list. Spaces are not trimmed, so an id must match
// exactly.
std::vector<std::string> alertFormSplitModels(const std::optional<std::string>& models) {
    std::vector<std::string> parts;
    if (!models) {
        return parts;
    }
    std::stringstream stream(*models);
    std::string part;
    while (std::getline(stream, part, ',')) {
        parts.push_back(part);
    }
    return parts;
}

// Makes a row that opens a list of options. The save handlers read the ID of a marked cell as its
// position in the options, so their order carries meaning and must stay in step with the values
// stored in the alert.
std::shared_ptr<KRLabelValueTableCell> alertFormListRow(const char* reuseIdentifier, const char* label,
                                                        const std::vector<std::string>& options,
                                                        bool multiSelect) {
    auto row = KRLabelValueTableCell::initWithDisclosureIndicator(true, true, true, reuseIdentifier);
    row->label()->setText(fnd::localized(label));
    row->setWillSelectRow(&SXTableViewController::selectCellInRow);
    const auto& list = row->subCellListViewController();
    list->setMultiSelect(multiSelect);
    list->addStrings<KRLabelTableCell>(options);
    return row;
}

void alertFormShowMessage(const std::string& message) {
    KRPickerScreenStyle::showWarning(message);
}

} // namespace

KRAlertViewController::KRAlertViewController(fnd::Passkey key) : SXTableViewController(key) {}

KRAlertViewController::~KRAlertViewController() {
    // A transfer can end after the form is gone; without its callbacks it no longer calls into the
    // form. The element type is spelled out because the requests are of different classes and
    // share only this base.
    for (const auto& request : std::initializer_list<std::shared_ptr<net::HttpRequest>>{
             modelsRequest_, addRequest_, updateRequest_, statusRequest_, deleteRequest_}) {
        if (request) {
            request->clearCallbacks();
        }
    }
}

std::shared_ptr<KRAlertViewController> KRAlertViewController::init() {
    return fnd::make<KRAlertViewController>();
}

std::string KRAlertViewController::className() const {
    return "KRAlertViewController";
}

// Null until a shared pointer owns the form, so it cannot be used in the constructor; the rows and
// their handlers are set up in loadView instead.
std::shared_ptr<KRAlertViewController> KRAlertViewController::self() {
    return std::dynamic_pointer_cast<KRAlertViewController>(weak_from_this().lock());
}

// The position is the frequency code stored in the alert: 0 is "Every 30 min", 5 is "Once a day".
// Reordering the texts would change the meaning of saved alerts. They are untranslated keys, which
// the callers localize.
const std::vector<std::string>& KRAlertViewController::frequencyTexts() {
    static const std::vector<std::string> texts{"Every 30 min", "Every 60 min", "Every 2 hrs",
                                                "Every 6 hrs",  "Every 12 hrs", "Once a day"};
    return texts;
}

std::string KRAlertViewController::minimumText(const KRAlert& alert, std::int64_t unit) {
    const auto api = KRAPI::sharedKRAPI();
    const auto u = static_cast<std::uint64_t>(std::max<std::int64_t>(unit, 0));
    return fnd::format("%.0f %@", static_cast<double>(api->convertFromMPSSpeedValue(alert.minimumWind(), u)),
                       api->speedUnitAbbreviationOf(u));
}

std::string KRAlertViewController::maximumText(const KRAlert& alert, std::int64_t unit) {
    const auto api = KRAPI::sharedKRAPI();
    const auto u = static_cast<std::uint64_t>(std::max<std::int64_t>(unit, 0));
    // Asked first, because without an upper bound the stored maximum is not a number to show; the
    // text is then the word for "Any" and the unit.
    if (alert.unboundedMaximumWind()) {
        return fnd::format("%@ %@", fnd::localized("Any"), api->speedUnitAbbreviationOf(u));
    }
    return fnd::format("%.0f %@", static_cast<double>(api->convertFromMPSSpeedValue(alert.maximumWind(), u)),
                       api->speedUnitAbbreviationOf(u));
}

// ---- working copy -----------------------------------------------------------------------

void KRAlertViewController::setAlert(std::shared_ptr<KRAlert> alert, std::shared_ptr<KRSpot> spot) {
    dropPendingRequests();
    // A new object instead of the old one overwritten: a picker that still holds the previous copy
    // cannot write into this alert's settings. Without an alert the copy keeps the defaults of a
    // fresh KRAlert.
    alertCopy_ = KRAlert::init();
    if (alert) {
        alertCopy_->updateAlertWith(*alert);
    }
    // Must follow the filling of the copy; taken earlier, the baseline would make an untouched
    // alert look changed to holdsRiderInput.
    keepCopyAtStart();
    // Read before the pointer is moved from below; afterwards it is null and every alert would
    // pass for a new one.
    newAlertMode_ = !alert;
    alert_ = std::move(alert);
    spot_ = std::move(spot);
    applyRowVisibility();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// The one form serves alert after alert: the replies to a save or delete of
// the alert it showed before must not be judged against the next one, nor
// keep it busy.
void KRAlertViewController::dropPendingRequests() {
    bool dropped = false;
    for (KRAPIRequest* request :
         std::initializer_list<KRAPIRequest*>{addRequest_.get(), updateRequest_.get(), statusRequest_.get(),
                                              deleteRequest_.get(), devicesRequest_.get()}) {
        if (request) {
            // Emptying the member does not by itself stop a transfer that something else still
            // holds, so the delegate is cleared first and the reply finds nobody here.
            request->clearDelegate();
            dropped = true;
        }
    }
    addRequest_.reset();
    updateRequest_.reset();
    statusRequest_.reset();
    deleteRequest_.reset();
    devicesRequest_.reset();
    // Left set, a finished half of the previous alert's update would count towards the next one,
    // which would then be settled after a single reply.
    updateAlertProcessed_ = false;
    updateStatusForAlertProcessed_ = false;
    updateAccepted_.reset();
    statusAccepted_.reset();
    if (dropped) {
        // The server may have taken the dropped change; the lists must ask again.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    }
    if (activityInProgress()) {
        stopActivity();
    }
}

void KRAlertViewController::applyRowVisibility() {
    // setAlert can run before loadView has made the rows, hence the null tests; buildRows calls
    // this again once they exist. A new alert shows neither the enabled switch nor the delete
    // button.
    if (statusAlertCell_) {
        statusAlertCell_->setHidden(newAlertMode_);
    }
    if (deleteAlertCell_) {
        deleteAlertCell_->setHidden(newAlertMode_);
    }
}

// ---- building ---------------------------------------------------------------------------

void KRAlertViewController::loadView() {
    SXTableViewController::loadView();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::White);

    const auto& table = tableView();
    table->setFrame({0, 0, screen.width(), screen.height() - kAlertFormBottomSpace});
    table->setSeparatorColor(gfx::Color::withWhite(41 / 255.0));
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    // Empty room below the last row, so that it can be scrolled clear of the bottom edge.
    table->setContentInset({0, 0, fnd::Device::isTablet() ? kAlertFormTabletInset : kAlertFormPhoneInset, 0});
    activityText()->setTextColor(gfx::Color::whiteColor());

    buildRows();
}

// Makes the rows once and keeps them in members, which showAlertValues fills later. Rows come
// first and sections last; the order of the sections here is their order on screen.
void KRAlertViewController::buildRows() {
    const auto me = self();

    statusAlertCell_ = KRSwitchTableCell::initWithReuseIdentifier("statusAlertCell");
    statusAlertCell_->label()->setText(fnd::localized("Enabled"));
    statusAlertCell_->onOffSwitch()->addTarget(me, &KRAlertViewController::toggleAlertStatus,
                                               ui::ControlEvent::ValueChanged);

    directionsCell_ = KRWindroseTableCell::initWithReuseIdentifier("directionsCell");
    directionsCell_->label()->setText(fnd::localized("Directions"));
    directionsCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    directionsCell_->setDidSelectRow(&KRAlertViewController::showDirectionPicker);

    minmaxCell_ = KRThreeLabelValueTableCell::initWithDisclosureIndicator(true, true, "minmaxCell");
    minmaxCell_->label()->setText(fnd::localized("Minimum"));
    minmaxCell_->secondLabel()->setText(fnd::localized("Maximum"));
    minmaxCell_->thirdLabel()->setText(fnd::localized("Trigger"));
    minmaxCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    minmaxCell_->setDidSelectRow(&KRAlertViewController::showWindPicker);

    // Translated in the order of frequencyTexts, so that a cell's position remains the frequency
    // code.
    std::vector<std::string> frequencies;
    for (const auto& text : frequencyTexts()) {
        frequencies.push_back(fnd::LocalizedStrings::localizedString(text));
    }
    frequencyCell_ = alertFormListRow("frequencyCell", "Frequency", frequencies, false);
    frequencyCell_->setSubCellSelectionChanged(me, &KRAlertViewController::saveFrequency);

    startEndTimeCell_ = KRTwoLabelValueTableCell::initWithDisclosureIndicator(true, true, "fromToCell");
    startEndTimeCell_->label()->setText(fnd::localized("Begin"));
    startEndTimeCell_->secondLabel()->setText(fnd::localized("End"));
    startEndTimeCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    startEndTimeCell_->setDidSelectRow(&KRAlertViewController::showTimePicker);

    // The position is the day index of KRAlert: Sunday is 0, Saturday 6. The list allows several
    // marks, unlike frequency and model range.
    daysCell_ = alertFormListRow(
        "daysCell", "Days",
        fnd::localizedList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}), true);
    daysCell_->setSubCellSelectionChanged(me, &KRAlertViewController::saveDays);

    statusForecastCell_ = KRSwitchTableCell::initWithReuseIdentifier("statusForecastCell");
    statusForecastCell_->label()->setText(fnd::localized("Enabled"));
    statusForecastCell_->onOffSwitch()->addTarget(me, &KRAlertViewController::toggleForecastStatus,
                                                  ui::ControlEvent::ValueChanged);

    // The names may still be missing here, as they come from the server; modelsRequestSucceeded
    // then fills this list.
    modelsCell_ = alertFormListRow("modelsCell", "Models", availableModels_, true);
    modelsCell_->setSubCellSelectionChanged(me, &KRAlertViewController::saveModels);

    // Position 1, "Long Range", stands for a true modelRange and position 0 for false;
    // showAlertValues and saveModelRange rely on this.
    modelRangeCell_ =
        alertFormListRow("modelsCell", "Model Range", fnd::localizedList({"Short Range", "Long Range"}), false);
    modelRangeCell_->setSubCellSelectionChanged(me, &KRAlertViewController::saveModelRange);

    deleteAlertCell_ = KRButtonTableCell::initWithReuseIdentifier("removeAlertCell");
    deleteAlertCell_->label()->setText(fnd::localized("Delete Alert"));
    deleteAlertCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    deleteAlertCell_->setDidSelectRow(&KRAlertViewController::deleteAlert);

    // setAlert may have chosen the mode before these rows existed, so its choice is applied now.
    applyRowVisibility();

    const auto caption = [](const char* title) { return fnd::format(" %@", fnd::localized(title)); };
    addSectionWithRows({statusAlertCell_});
    addSectionWithRows({directionsCell_, minmaxCell_})->setCaption(caption("Wind Threshold Settings"));
    addSectionWithRows({frequencyCell_, startEndTimeCell_, daysCell_})
        ->setCaption(caption("Delivery Settings"));
    addSectionWithRows({statusForecastCell_, modelsCell_, modelRangeCell_})
        ->setCaption(caption("Forecast Settings"));
    addSectionWithRows({deleteAlertCell_});
}

// ---- life cycle --------------------------------------------------------------------------

void KRAlertViewController::viewDidLoad() {
    OptionsMenuBuilder::installNoOptionsMenu();
    SXTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
    navigationItem()->setTitleView(KRNavigationItemBackground::initWithFrame({0, 0, 150, 44}));
    // The form owns its navigation item, which owns the buttons and their handlers. A strong
    // pointer in a handler would close that circle and keep the form alive for good.
    std::weak_ptr<KRAlertViewController> weakSelf = self();
    if (isModal()) {
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Cancel, [weakSelf](ui::BarButtonItem&) {
                if (const auto form = weakSelf.lock()) {
                    form->cancelAlert();
                }
            }));
    }
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Save, [weakSelf](ui::BarButtonItem&) {
            if (const auto form = weakSelf.lock()) {
                form->saveAlert();
            }
        }));
}

void KRAlertViewController::viewWillAppear(bool animated) {
    SXTableViewController::viewWillAppear(animated);
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        // From iOS 7 the tint colours the bar's buttons; before that it colours the bar itself,
        // hence white in one case and black in the other.
        navigation->navigationBar()->setTintColor(
            fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor() : gfx::Color::blackColor());
    }
    // Runs on each appearance, so also on the way back from a picker.
    populateModelsArray();
    // Both the spot and its name can be missing; the second line of the title is then empty.
    const std::string spotName = spot_ && spot_->name() ? *spot_->name() : std::string();
    const std::string title = fnd::format(
        "%@\n%@", fnd::localized(newAlertMode_ ? "Add Alert for" : "Configure Alert for"), spotName);
    setTitle(title);
    if (auto background =
            std::dynamic_pointer_cast<KRNavigationItemBackground>(navigationItem()->titleView())) {
        background->setTitle(title, false);
    }
    tableView()->setContentOffset({0, 0}, false);
    // The wind and time pickers change the copy, not the rows, so coming back from them shows
    // their changes here. The values are set before the table reloads.
    showAlertValues();
    tableView()->reloadData();
}

// A separate object filled by value: later edits of the working copy do not reach it, which is
// what makes the comparison in holdsRiderInput possible.
void KRAlertViewController::keepCopyAtStart() {
    copyAtStart_ = KRAlert::init();
    copyAtStart_->updateAlertWith(*alertCopy_);
}

// While another screen lies on top of the form, the answer is yes without comparing, because a
// picker may hold a choice it has not yet written to the copy. Otherwise the copy is compared with
// its state at the start; without a copy there is nothing to lose.
bool KRAlertViewController::holdsRiderInput() const {
    const auto navigation = navigationController();
    if (navigation && navigation->topViewController().get() != this) {
        return true;
    }
    return alertCopy_ && copyAtStart_ && !alertCopy_->hasSameSettingsAs(*copyAtStart_);
}

void KRAlertViewController::showAlertValues() {
    // cancelAlert drops the copy. A form shown again without a new setAlert starts from defaults,
    // with a matching baseline, and the code below has an object to read.
    if (!alertCopy_) {
        alertCopy_ = KRAlert::init();
        keepCopyAtStart();
    }
    const KRAlert& copy = *alertCopy_;
    const std::int64_t unit = alertFormSpeedUnit();
    minmaxCell_->value()->setText(minimumText(copy, unit));
    minmaxCell_->secondValue()->setText(maximumText(copy, unit));
    minmaxCell_->thirdValue()->setText(fnd::localized(copy.averageTrigger() ? "Average" : "GUST"));

    const auto& rose = directionsCell_->windRoseView();
    for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
        rose->setDirection(index, copy.direction(index));
    }
    rose->setNeedsDisplay();

    // A code beyond the known texts marks the last one: 7 marks index 5. This limits the mark
    // alone and leaves the code in the copy as it is.
    frequencyCell_->subCellListViewController()->markSubCellExclusivelyWithID(
        static_cast<std::size_t>(std::min<std::uint64_t>(copy.frequency(), frequencyTexts().size() - 1)));
    frequencyCell_->retrieveValueFromSelectedSubCells();

    // The times are optional; a missing one leaves its value blank.
    startEndTimeCell_->value()->setText(copy.startTime() ? KRAlert::copyTimeAsString(*copy.startTime())
                                                         : std::string());
    startEndTimeCell_->secondValue()->setText(copy.endTime() ? KRAlert::copyTimeAsString(*copy.endTime())
                                                             : std::string());

    const auto& days = daysCell_->subCellListViewController();
    // The loop below only adds marks, so those left from an earlier showing have to go first.
    days->clearSubCellMarker();
    for (std::size_t day = 0; day < KRAlert::kDayCount; ++day) {
        if (copy.day(day)) {
            days->markSubCell(true, day);
        }
    }
    daysCell_->retrieveValueFromSelectedSubCells();

    statusAlertCell_->onOffSwitch()->setOn(copy.enabled());

    modelRangeCell_->subCellListViewController()->markSubCellExclusivelyWithID(copy.modelRange() ? 1 : 0);
    modelRangeCell_->retrieveValueFromSelectedSubCells();

    // The forecast switch is derived from the models: "a,c" turns it on, no value or an empty
    // string turns it off. The flag in the copy is set along with it, because toggleForecastStatus
    // flips that flag and does not read the switch.
    const bool modelsChosen = copy.models() && !copy.models()->empty();
    statusForecastCell_->onOffSwitch()->setOn(modelsChosen);
    alertCopy_->setForecastEnabled(modelsChosen);

    markModels();
}

// Marks the offered models that the copy names. With offered ids a, b, c and stored models "c,a",
// positions 0 and 2 are marked. Before the first reply there are no ids and so no marks; the
// copy's own string is not touched here, so an id that is not offered stays in it.
void KRAlertViewController::markModels() {
    const auto& list = modelsCell_->subCellListViewController();
    const auto parts = alertFormSplitModels(alertCopy_ ? alertCopy_->models() : std::nullopt);
    list->clearSubCellMarker();
    for (std::size_t index = 0; index < availableModelIds_.size(); ++index) {
        if (std::find(parts.begin(), parts.end(), availableModelIds_[index]) != parts.end()) {
            list->markSubCell(true, index);
        }
    }
    modelsCell_->retrieveValueFromSelectedSubCells();
}

void KRAlertViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    // The direction picker writes its sectors only once it has disappeared,
    // which comes after this form's will-appear step.
    if (alertCopy_) {
        const auto& rose = directionsCell_->windRoseView();
        for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
            rose->setDirection(index, alertCopy_->direction(index));
        }
        rose->setNeedsDisplay();
    }
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/alerts/edit", std::string("velmora")));
    }
    shrinkTableViewForAd();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, self(), true);
    }
}

bool KRAlertViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRAlertViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // The table takes its new width before the reload, so that the rows are built for the turned
    // screen.
    shrinkTableViewForAd();
    tableView()->reloadData();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
        app->dfpGetAdBanner(false, self(), true);
    }
}

void KRAlertViewController::shrinkTableViewForAd() {
    // Asking an unloaded form for its view would load it, just to fit a table that nobody sees.
    if (!isViewLoaded()) {
        return;
    }
    AdvertisingColumn::fitBeside(*tableView(), view().get());
}

void KRAlertViewController::close() {
    // A modal form is dismissed, a pushed one popped. With neither a modal presentation nor a
    // navigation controller nothing happens.
    if (isModal()) {
        dismissViewController(true);
    } else if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// ---- switches and pickers ------------------------------------------------------------------

void KRAlertViewController::toggleAlertStatus(ui::Control&) {
    if (!alertCopy_) {
        return;
    }
    // The copy is flipped and the switch then set from it, so the two agree afterwards. The server
    // hears of it on saving, through the status request.
    alertCopy_->setEnabled(!alertCopy_->enabled());
    statusAlertCell_->onOffSwitch()->setOn(alertCopy_->enabled());
}

void KRAlertViewController::toggleForecastStatus(ui::Control&) {
    if (alertCopy_) {
        alertCopy_->setForecastEnabled(!alertCopy_->forecastEnabled());
    }
}

void KRAlertViewController::showDirectionPicker(SXTableViewRow& row) {
    // The picker is made on first use and kept. It still gets the copy each time, since setAlert
    // may have put another object in place since the last visit.
    if (!directionPicker_) {
        directionPicker_ = KRDirectionPickerViewController::init();
    }
    directionPicker_->setAlert(alertCopy_);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(directionPicker_, true);
    }
    // Pushing is what may load the picker's view, so the map is centred after the push and only if
    // that view exists.
    if (spot_ && directionPicker_->isViewLoaded()) {
        directionPicker_->setMapCenter(spot_->coordinate());
    }
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
}

void KRAlertViewController::showWindPicker(SXTableViewRow& row) {
    if (!windPicker_) {
        windPicker_ = KRWindPickerViewController::init();
    }
    // The picker shares the copy itself, not a duplicate, so what it sets is there for saving
    // without being handed back.
    windPicker_->setAlert(alertCopy_);
    windPicker_->setDataManager(KRAPI::sharedKRAPI());
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(windPicker_, true);
    }
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
}

void KRAlertViewController::showTimePicker(SXTableViewRow& row) {
    if (!timePicker_) {
        timePicker_ = KRTimePickerViewController::init();
    }
    // A time picked here lands in the shared copy, and viewWillAppear writes it into the Begin and
    // End values on return.
    timePicker_->setAlert(alertCopy_);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(timePicker_, true);
    }
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
}

// ---- option lists ---------------------------------------------------------------------------

void KRAlertViewController::saveFrequency(KRLabelValueTableCell& row) {
    // The cell's ID is the frequency code: the third option, "Every 2 hrs", stores 2. With nothing
    // marked the copy keeps its frequency.
    if (const auto marked = row.subCellListViewController()->copyMarkedSubCell(); marked && alertCopy_) {
        alertCopy_->setFrequency(static_cast<std::uint64_t>(marked->cellID()));
    }
}

void KRAlertViewController::saveDays(KRLabelValueTableCell& row) {
    const auto marked = row.subCellListViewController()->copyMarkedSubCellsArray();
    // An alert must keep at least one day. An empty choice is answered with a message and the days
    // in the copy stay as they were.
    if (marked.empty()) {
        alertFormShowMessage(kNoDayMessage);
        return;
    }
    if (!alertCopy_) {
        return;
    }
    // The marked cells tell which days are on but not which went off, so the whole week is cleared
    // first. Marks on positions 0 and 6 leave Sunday and Saturday.
    for (std::size_t day = 0; day < KRAlert::kDayCount; ++day) {
        alertCopy_->setDay(day, false);
    }
    for (const auto& cell : marked) {
        alertCopy_->setDay(static_cast<std::size_t>(cell->cellID()), true);
    }
}

void KRAlertViewController::saveModels(KRLabelValueTableCell& row) {
    if (!alertCopy_) {
        return;
    }
    // Cleared first, so that choosing no model leaves no value instead of an empty string. With
    // ids a, b, c and marks on 0 and 2 the result is "a,c", the form alertFormSplitModels reads
    // back.
    alertCopy_->setModels(std::nullopt);
    std::string models;
    for (const auto& cell : row.subCellListViewController()->copyMarkedSubCellsArray()) {
        const auto index = static_cast<std::size_t>(cell->cellID());
        // The ID indexes the list of ids, so one beyond its end is skipped; reading it would run
        // past the vector.
        if (index >= availableModelIds_.size()) {
            continue;
        }
        if (!models.empty()) {
            models += ",";
        }
        models += availableModelIds_[index];
    }
    if (!models.empty()) {
        alertCopy_->setModels(models);
    }
}

void KRAlertViewController::saveModelRange(KRLabelValueTableCell& row) {
    if (const auto marked = row.subCellListViewController()->copyMarkedSubCell(); marked && alertCopy_) {
        alertCopy_->setModelRange(marked->cellID() == 1);
    }
}

// ---- models request ----------------------------------------------------------------------------

void KRAlertViewController::populateModelsArray() {
    // A slow reply to the earlier request could otherwise arrive last and replace the newer list
    // of models.
    if (modelsRequest_) {
        modelsRequest_->clearDelegate();
    }
    modelsRequest_ = KRAPIGetAvailableModelsRequest::initWithToken();
    modelsRequest_->setDelegate(self(), &KRAlertViewController::modelsRequestSucceeded,
                                &KRAlertViewController::modelsRequestFailed);
    // The alert's own spot comes first, then the spot the form was given. An alert with spot 42
    // asks for "42"; a new alert asks for the given spot, and with neither it is "0".
    const std::uint64_t spotId =
        alert_ && alert_->spotID() != 0 ? alert_->spotID() : (spot_ ? spot_->spotID() : 0);
    modelsRequest_->setSpotId(fnd::format("%lu", static_cast<unsigned long>(spotId)));
    modelsRequest_->setManualRequest(true);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(modelsRequest_);
}

void KRAlertViewController::modelsRequestSucceeded(KRAPIGetAvailableModelsRequest& request) {
    // One call fills names and ids, which must stay parallel: a cell's position in the names is
    // used as an index into the ids.
    request.copyModelNamesAndIds(availableModels_, availableModelIds_);
    if (modelsCell_) {
        modelsCell_->subCellListViewController()->addStrings<KRLabelTableCell>(availableModels_);
        // The marks depend on the positions of the ids just received, so they are set again from
        // the copy.
        markModels();
    }
}

// No busy state waits for the models, so a failure has nothing to end here; the list keeps the
// names it had.
void KRAlertViewController::modelsRequestFailed(KRAPIGetAvailableModelsRequest&) {}

// ---- save ---------------------------------------------------------------------------------------

template <typename Request>
void KRAlertViewController::watchForFailure(const std::shared_ptr<Request>& request, int half) {
    // The requests tell only that a reply came; a transfer that failed or
    // timed out must end the busy state too.
    std::weak_ptr<KRAlertViewController> weakSelf = self();
    // The form holds the request and the request holds this callback, so a strong pointer to the
    // form would keep both alive. The half is captured because the callback does not otherwise say
    // which part of an update failed.
    request->setOnFailure([weakSelf, half](net::HttpRequest&) {
        if (const auto form = weakSelf.lock()) {
            form->requestFailed(half);
        }
    });
}

void KRAlertViewController::saveAlert() {
    // A second tap while a request is running would send the alert twice; after a cancel there is
    // no copy to send.
    if (activityInProgress() || !alertCopy_) {
        return;
    }
    // The session's lookup of this phone's device may have failed while
    // the server was down; ask again, as the alert lists do, before telling
    // the rider that push is not set up.
    if (!KRAPI::sharedKRAPI()->iphoneAlertDevice()) {
        // The save pauses here and goes on from alertDevicesRequestSucceeded, which calls
        // sendAlert. The busy text already names the save the rider asked for.
        devicesRequest_ = KRAPIAlertGetAlertDevicesRequest::requestWithDelegate(self());
        startActivityWithText(fnd::localized(alert_ ? "Updating Alert..." : "Adding Alert..."));
        return;
    }
    sendAlert();
}

void KRAlertViewController::alertDevicesRequestSucceeded(KRAPIAlertGetAlertDevicesRequest& request) {
    // Compared by identity, so that a reply to a request this form has since dropped or replaced
    // does not set off a save.
    if (&request != devicesRequest_.get()) {
        return;
    }
    // A reply can arrive and still report a failure. This has to come before the member is
    // emptied, because alertDevicesRequestFailed ignores the call when no request is held.
    if (request.isFailedReply()) {
        alertDevicesRequestFailed();
        return;
    }
    devicesRequest_.reset();
    // Stored before sendAlert, which reads the device back from KRAPI.
    request.storeReceivedDevice();
    // sendAlert can end with a message and no request, and nothing would then end the busy state;
    // if it does send, it starts a new one.
    stopActivity();
    sendAlert();
}

void KRAlertViewController::alertDevicesRequestFailed() {
    if (!devicesRequest_) {
        return;
    }
    devicesRequest_.reset();
    failRequest(kSaveFailedMessage);
}

void KRAlertViewController::sendAlert() {
    const auto device = KRAPI::sharedKRAPI()->iphoneAlertDevice();
    // A device with id 0 counts as no device.
    if (!device || device->deviceID() == 0) {
        alertFormShowMessage(fnd::format("%@ \"%@\"!",
                                         fnd::localized("Push notification not properly configured. Please "
                                                        "contact support:"),
                                         std::string(kSupportEmailAddress)));
        KR_REPORT_ASSERT("Alert save without a push device.");
        return;
    }
    const auto me = self();
    if (alert_) {
        if (alert_->alertID() != alertCopy_->alertID()) {
            // The form would send one alert's settings under another's id.
            KR_REPORT_ASSERT("Alert id %lu of the form differs from the edited alert's %lu.",
                             static_cast<unsigned long>(alertCopy_->alertID()),
                             static_cast<unsigned long>(alert_->alertID()));
            alertFormShowMessage(kSaveFailedMessage);
            return;
        }
        // Both results are cleared before the pair goes out. One left from an earlier attempt
        // would let finishUpdateIfBothDone settle this save after a single reply.
        updateAlertProcessed_ = false;
        updateStatusForAlertProcessed_ = false;
        updateAccepted_.reset();
        statusAccepted_.reset();
        // The settings and the enabled state go to the server separately, both taken from the
        // copy. Either can succeed without the other, so their results are kept apart.
        updateRequest_ = KRAPIAlertUpdateAlertRequest::requestWithAlert(alertCopy_, me);
        watchForFailure(updateRequest_, kUpdateHalf);
        statusRequest_ = KRAPIAlertChangeAlertStatusRequest::requestWithAlert(alertCopy_, me);
        watchForFailure(statusRequest_, kStatusHalf);
        startActivityWithText(fnd::localized("Updating Alert..."));
        return;
    }
    // The copy of a new alert starts from defaults, so the spot is passed along with it.
    addRequest_ = KRAPIAlertAddAlertRequest::requestWithAlert(alertCopy_, spot_, me);
    watchForFailure(addRequest_, kUpdateHalf);
    startActivityWithText(fnd::localized("Adding Alert..."));
}

// Takes a reply as a success only with the success status and, where an id is expected, no
// contradiction of it. For alert 42, a reply naming 42 passes, as does one with a null or absent
// "alert_id"; one naming 43 is refused. A value that yields no integer falls back to -1, which
// does not match an id such as 42.
bool KRAlertViewController::replyAccepted(net::HttpRequest& request,
                                          std::optional<std::uint64_t> expectedAlertId) const {
    auto* json = dynamic_cast<KRAPIJSONRequest*>(&request);
    if (!json || json->statusCode() != KRAPIJSONRequest::kStatusSuccess) {
        return false;
    }
    if (expectedAlertId) {
        const fnd::Value* named = fnd::member(json->jsonResponse(), "alert_id");
        if (named && !named->is_null() &&
            fnd::integerValue(*named, -1) != static_cast<std::int64_t>(*expectedAlertId)) {
            KR_REPORT_ASSERT("The server answered for alert %@ instead of %lu.", named->dump(),
                             static_cast<unsigned long>(*expectedAlertId));
            return false;
        }
    }
    return true;
}

void KRAlertViewController::failRequest(const std::string& message) {
    // The form stays open and the copy untouched, so the rider can try again once the busy state
    // has ended.
    stopActivity();
    tableView()->reloadData();
    alertFormShowMessage(message);
}

void KRAlertViewController::alertAddAlertProcessed() {
    // Moved out of the member, so that the add counts as answered whatever comes next. Null means
    // it was dropped or has already failed, and the reply is ignored.
    const auto request = std::move(addRequest_);
    if (!request) {
        return;
    }
    // The form does not know the id of an alert that is just being made, so there is none to
    // compare.
    if (!replyAccepted(*request, std::nullopt)) {
        failRequest(kSaveFailedMessage);
        return;
    }
    // The alert list reloads when it comes back on screen, so the cached answers have to go before
    // the form closes.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    stopActivity();
    close();
}

void KRAlertViewController::alertUpdateAlertProcessed() {
    if (!updateRequest_) {
        return;
    }
    // The request is judged while the member still holds it and released before the two halves are
    // brought together.
    updateAccepted_ = replyAccepted(*updateRequest_, alertCopy_ ? alertCopy_->alertID() : 0);
    updateAlertProcessed_ = true;
    updateRequest_.reset();
    finishUpdateIfBothDone();
}

void KRAlertViewController::alertChangeAlertStatusProcessed() {
    if (!statusRequest_) {
        return;
    }
    // The replies may come in either order; whichever arrives second settles the save.
    statusAccepted_ = replyAccepted(*statusRequest_, alertCopy_ ? alertCopy_->alertID() : 0);
    updateStatusForAlertProcessed_ = true;
    statusRequest_.reset();
    finishUpdateIfBothDone();
}

// Add and delete are sent alone, as the busy state keeps other saves and deletes away, so a held
// one must be the request that failed. Only an update needs the half to tell its two requests
// apart.
void KRAlertViewController::requestFailed(int half) {
    if (addRequest_) {
        addRequest_.reset();
        failRequest(kSaveFailedMessage);
        return;
    }
    if (deleteRequest_) {
        deleteRequest_.reset();
        failRequest(kDeleteFailedMessage);
        return;
    }
    // A failed transfer counts as done but refused; otherwise the form would wait for it and stay
    // busy. A half whose member is already empty has been settled, and its result stays.
    if (half == kUpdateHalf && updateRequest_) {
        updateRequest_.reset();
        updateAccepted_ = false;
        updateAlertProcessed_ = true;
    } else if (half == kStatusHalf && statusRequest_) {
        statusRequest_.reset();
        statusAccepted_ = false;
        updateStatusForAlertProcessed_ = true;
    }
    finishUpdateIfBothDone();
}

void KRAlertViewController::finishUpdateIfBothDone() {
    if (!updateAlertProcessed_ || !updateStatusForAlertProcessed_) {
        return;
    }
    const bool updated = updateAccepted_.value_or(false);
    const bool switched = statusAccepted_.value_or(false);
    // The edited alert takes what the server took, so that the lists holding
    // it show the server's state.
    if (alert_ && alertCopy_) {
        if (updated) {
            // Kept because updateAlertWith overwrites the enabled state too. If the rider changed
            // the wind and switched the alert off, but only the settings were taken, the alert
            // gets the new wind and stays enabled, as it is on the server.
            const bool serverEnabled = alert_->enabled();
            alert_->updateAlertWith(*alertCopy_);
            if (!switched) {
                alert_->setEnabled(serverEnabled);
            }
        } else if (switched) {
            // The opposite case: only the switch was taken, so the old settings stay and the
            // enabled state alone moves over.
            alert_->setEnabled(alertCopy_->enabled());
        }
    }
    // Cleared after a partial failure as well, since the half that was taken has already changed
    // what the server would answer.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    // One refused half makes the save a failure for the rider. The form stays open, and saving
    // again sends both halves anew.
    if (!updated || !switched) {
        failRequest(kSaveFailedMessage);
        return;
    }
    stopActivity();
    close();
}

// ---- delete and cancel ------------------------------------------------------------------------

void KRAlertViewController::deleteAlert(SXTableViewRow&) {
    // Only asks. The request is sent from alertViewDidDismissWithButtonIndex, and the question
    // holds the form weakly, so it does not keep it alive.
    auto confirmation =
        fnd::make<ui::AlertView>(fnd::localized("Warning"), fnd::localized(kDeleteQuestion),
                                 std::weak_ptr<ui::AlertViewDelegate>(self()), fnd::localized("OK"),
                                 std::vector<std::string>{fnd::localized("Cancel")});
    confirmation->setTag(kAlertFormDeleteTag);
    confirmation->show();
}

void KRAlertViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    // Button 0 is the OK that goes ahead; other buttons leave the alert alone. A new alert has
    // nothing to delete, and the form may have become busy while the question stood.
    if (alertView.tag() != kAlertFormDeleteTag || buttonIndex != 0 || !alert_ || activityInProgress()) {
        return;
    }
    // Names the edited alert itself, not the copy, whose unsaved changes have no bearing on a
    // deletion.
    deleteRequest_ = KRAPIAlertDeleteAlertRequest::requestWithAlert(alert_, self());
    watchForFailure(deleteRequest_, kUpdateHalf);
    startActivityWithText(fnd::localized("Deleting Alert..."));
}

void KRAlertViewController::alertDeleteAlertProcessed() {
    // Settled like an add: emptying the member first makes a further callback for this request
    // find nothing to do.
    const auto request = std::move(deleteRequest_);
    if (!request) {
        return;
    }
    if (!replyAccepted(*request, std::nullopt)) {
        failRequest(kDeleteFailedMessage);
        return;
    }
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    stopActivity();
    close();
}

void KRAlertViewController::cancelAlert() {
    // While a request is running the form stays, so that its result can still be shown.
    if (activityInProgress()) {
        return;
    }
    close();
    // Without a copy the form no longer counts as holding input and saveAlert does nothing, until
    // setAlert or showAlertValues makes a new one.
    alertCopy_.reset();
}
