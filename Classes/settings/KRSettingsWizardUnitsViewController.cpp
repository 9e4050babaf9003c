/*
 * Builds a one-section table of five unit rows and stores what the user picks in each. loadView
 * makes the rows through makeUnitRow, which marks a row's stored choice and ties its option list
 * to one of the save methods. Those all end in saveUnit, which writes the marked index, reports
 * the change and clears the request cache. The rows share no state with each other; the link
 * between showing and saving is the settings key, which is written out both in loadView and in the
 * save method and has to be the same in both.
 */
#include "Classes/settings/KRSettingsWizardUnitsViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "Classes/settings/ChoiceRow.h"
#include "Classes/settings/UnitChoices.h"
#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kWizardUnitsTopInset = 15;
// Taken off both sides: on a tablet screen 768 wide and 1024 high the table starts at 10 and is
// 748 wide and 965 high.
constexpr double kWizardUnitsTabletMargin = 10;
constexpr double kWizardUnitsTabletBottomSpace = 59;

} // namespace

KRSettingsWizardUnitsViewController::KRSettingsWizardUnitsViewController(fnd::Passkey key)
    : SXTableViewController(key) {}

KRSettingsWizardUnitsViewController::~KRSettingsWizardUnitsViewController() = default;

std::shared_ptr<KRSettingsWizardUnitsViewController> KRSettingsWizardUnitsViewController::init() {
    return fnd::make<KRSettingsWizardUnitsViewController>();
}

std::string KRSettingsWizardUnitsViewController::className() const {
    return "KRSettingsWizardUnitsViewController";
}

// The index of a text in `choices` is what gets stored under `key`, so reordering a list changes
// the meaning of values already saved.
std::shared_ptr<KRLabelValueTableCell> KRSettingsWizardUnitsViewController::makeUnitRow(
    const char* reuseIdentifier, const std::string& label, const char* key,
    const std::vector<std::string>& choices,
    void (KRSettingsWizardUnitsViewController::*save)(KRLabelValueTableCell&)) {
    auto row = ChoiceRow::make(label, choices, reuseIdentifier);
    ChoiceRow::markStored(*row, key);
    // The row's callback needs a shared pointer of this exact type, obtained from the object's own
    // weak reference. That reference is empty during construction, so rows are made in loadView;
    // without an owner the row would still be returned, but with no save attached.
    if (const auto self =
            std::dynamic_pointer_cast<KRSettingsWizardUnitsViewController>(weak_from_this().lock())) {
        row->setSubCellSelectionChanged(self, save);
    }
    return row;
}

void KRSettingsWizardUnitsViewController::loadView() {
    SXTableViewController::loadView();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    // Set before the table is laid out, because on a phone the table takes its frame from this
    // view's bounds.
    view()->setFrame({0, 0, screen.width(), screen.height()});
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);

    const auto& table = tableView();
    // A tablet's table keeps a margin at either side, within the screen in
    // either orientation. A phone's fills the page: a height fixed from the
    // screen as it stood when the page opened would hide the last rows above
    // empty space once the phone turned upright. Either follows the page's
    // size when it turns.
    table->setFrame(fnd::Device::isTablet() ? gfx::Rect(kWizardUnitsTabletMargin, 0,
                                                        screen.width() - 2 * kWizardUnitsTabletMargin,
                                                        screen.height() - kWizardUnitsTabletBottomSpace)
                                            : view()->bounds());
    // Moves the first row down inside the table without changing the table's frame.
    table->setContentInset({kWizardUnitsTopInset, 0, 0, 0});
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    // The row accessors return null until this point, as the rows are first created here.
    distanceUnitCell_ =
        makeUnitRow("distanceUnitCell", fnd::localized("Distance"), "units_distance", UnitChoices::distance(),
                    &KRSettingsWizardUnitsViewController::saveDistanceUnit);
    speedUnitCell_ =
        makeUnitRow("speedUnitCell", fnd::localized("Speed"), "units_wind_speed", UnitChoices::windSpeed(),
                    &KRSettingsWizardUnitsViewController::saveWindspeedUnit);
    temperatureUnitCell_ =
        makeUnitRow("temperatureUnitCell", fnd::localized("Temperature"), "units_temperature",
                    UnitChoices::temperature(), &KRSettingsWizardUnitsViewController::saveTemperatureUnit);
    pressureUnitCell_ =
        makeUnitRow("pressureUnitCell", fnd::localized("PRESSURE"), "units_pressure", UnitChoices::pressure(),
                    &KRSettingsWizardUnitsViewController::savePressureUnit);
    waveHeightUnitCell_ =
        makeUnitRow("waveHeightUnitCell", fnd::localized("WAVE_HEIGHT"), "units_wave_height",
                    UnitChoices::waveHeight(), &KRSettingsWizardUnitsViewController::saveWaveHeightUnit);

    auto section = SXTableViewSection::init();
    addSection(section);
    // The order of this list is the order of the rows on the page.
    for (const auto& row :
         {distanceUnitCell_, speedUnitCell_, temperatureUnitCell_, pressureUnitCell_, waveHeightUnitCell_}) {
        section->addRow(row);
    }
}

void KRSettingsWizardUnitsViewController::viewDidLoad() {
    SXTableViewController::viewDidLoad();
    // The page may be shown without a navigation controller. The bar belongs to that controller,
    // not to this page, so the styling stays on it after the page is popped.
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
    const double width = fnd::Device::isTablet() ? 768 : 300;
    navigationItem()->setTitleView(
        KRNavigationItemBackground::initWithFrame({-15, 0, width, 44}, fnd::localized("Units"), true));
    setTitle(fnd::localized("Units"));
}

void KRSettingsWizardUnitsViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        // The same view name as the wizard's first page sends, so reports do not tell the two
        // apart.
        tracker->sendView("/velmora/initialsetup");
    }
}

bool KRSettingsWizardUnitsViewController::shouldAutorotateToInterfaceOrientation(
    fnd::InterfaceOrientation) const {
    return true;
}

// Runs in full even when the marked choice equals the stored one: nothing here compares old and
// new.
void KRSettingsWizardUnitsViewController::saveUnit(KRLabelValueTableCell& row, const char* key,
                                                   const char* action,
                                                   const std::vector<const char*>& labels) {
    const auto marked = row.subCellListViewController()->copyMarkedSubCell();
    // With nothing marked, the first choice is stored.
    const std::int64_t index = marked ? marked->cellID() : 0;
    const auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue(index, key);
    // An index beyond `labels` is still stored, but its event carries an empty label. For
    // pressure, index 1 reports "hg" and index 2 would report an empty text; a row passing no
    // labels always reports an empty text.
    const std::string label = index >= 0 && static_cast<std::size_t>(index) < labels.size()
                                  ? labels[static_cast<std::size_t>(index)]
                                  : "";
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent("settings", action, label, -1);
    }
    // Follows the save, so that answers cached before the new unit was stored are dropped.
    api->clearKRAPIRequestCache();
}

// The wizard's first page turns the distance, wind speed and temperature indexes back into words
// with its own lists when it reappears: a stored distance of 1 shows there as "mi". A change in
// the order of these choices has to be made in both places.
void KRSettingsWizardUnitsViewController::saveDistanceUnit(KRLabelValueTableCell& row) {
    saveUnit(row, "units_distance", "distanceUnitChanged", {});
}

void KRSettingsWizardUnitsViewController::saveWindspeedUnit(KRLabelValueTableCell& row) {
    saveUnit(row, "units_wind_speed", "speedUnitChanged", {});
}

void KRSettingsWizardUnitsViewController::saveTemperatureUnit(KRLabelValueTableCell& row) {
    saveUnit(row, "units_temperature", "temperatureUnitChanged", {});
}

void KRSettingsWizardUnitsViewController::savePressureUnit(KRLabelValueTableCell& row) {
    // The labels are matched by position, so they must keep the order of UnitChoices::pressure().
    saveUnit(row, "units_pressure", "pressureUnitChanged", {"mbar", "hg"});
}

void KRSettingsWizardUnitsViewController::saveWaveHeightUnit(KRLabelValueTableCell& row) {
    // Position counts here too: index 0 is reported as "m", index 1 as "ft".
    saveUnit(row, "units_wave_height", "waveHeightUnitChanged", {"m", "ft"});
}
