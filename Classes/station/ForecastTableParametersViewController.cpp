/*
 * Turns the tapped row's index into a stored setting. The shared style supplies each row, a tap
 * writes the index to the user defaults and pops the screen, and the settings screen beneath reads
 * the key again when it reappears. Nothing is handed back directly, so the stored key is the only
 * link between the two screens.
 */
#include "Classes/station/ForecastTableParametersViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastTableSettingsStyle.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ForecastTableParametersViewController::ForecastTableParametersViewController(fnd::Passkey key,
                                                                             ui::TableViewStyle style)
    : ForecastTableSettingsScreen(key, style) {}

std::shared_ptr<ForecastTableParametersViewController> ForecastTableParametersViewController::init() {
    return fnd::make<ForecastTableParametersViewController>(ui::TableViewStyle::Plain);
}

std::string ForecastTableParametersViewController::className() const {
    return "ForecastTableParametersViewController";
}

void ForecastTableParametersViewController::viewDidLoad() {
    ForecastTableSettingsScreen::viewDidLoad();
    ForecastTableSettingsStyle::styleTable(*tableView());
    setTitle("Parameters");
}

ui::InterfaceOrientationMask ForecastTableParametersViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

long ForecastTableParametersViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The labels and the stored values both assume two rows. A third row, index 2, would be
    // labelled "Advanced" here, store 2, and then show as "Basic" on the settings screen, which
    // tests for 1.
    return 2;
}

std::shared_ptr<ui::TableViewCell>
ForecastTableParametersViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = ForecastTableSettingsStyle::dequeueRow(tableView, ui::TableViewCellStyle::Default);
    // The row order doubles as the stored format, so swapping the rows would change the meaning of
    // values already saved.
    cell->textLabel()->setText(indexPath.row == 0 ? "Basic" : "Advanced");
    return cell;
}

void ForecastTableParametersViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto defaults = KRAPI::userDefaults();
    defaults->setObject("modelViewParams", static_cast<std::int64_t>(indexPath.row));
    // The value is stored before the pop, because the settings screen rereads it once it has
    // appeared.
    defaults->synchronize();
    // Outside a navigation controller the choice is still saved, but the screen stays open.
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}
