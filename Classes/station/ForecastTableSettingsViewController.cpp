/*
 * Shows the current model and parameter set as two rows and opens the list for the one tapped. The
 * row details come from the user defaults, not from members, so choices made on the pushed screens
 * reach this one through the stored keys and a reload. The models, ids and spot held here are not
 * displayed; they are only passed on to the model list.
 */
#include "Classes/station/ForecastTableSettingsViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastTableModelSelectionViewController.h"
#include "Classes/station/ForecastTableParametersViewController.h"
#include "Classes/station/ForecastTableSettingsStyle.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ForecastTableSettingsViewController::ForecastTableSettingsViewController(fnd::Passkey key,
                                                                         ui::TableViewStyle style)
    : ForecastTableSettingsScreen(key, style) {}

std::shared_ptr<ForecastTableSettingsViewController> ForecastTableSettingsViewController::init() {
    return fnd::make<ForecastTableSettingsViewController>(ui::TableViewStyle::Plain);
}

std::string ForecastTableSettingsViewController::className() const {
    return "ForecastTableSettingsViewController";
}

void ForecastTableSettingsViewController::viewDidLoad() {
    ForecastTableSettingsScreen::viewDidLoad();
    ForecastTableSettingsStyle::styleTable(*tableView());
    setTitle("Model Settings");
}

void ForecastTableSettingsViewController::viewDidAppear(bool animated) {
    ForecastTableSettingsScreen::viewDidAppear(animated);
    // This also runs on the way back from a pushed list. Without the reload the rows would go on
    // showing the details from before the choice.
    tableView()->reloadData();
}

ui::InterfaceOrientationMask ForecastTableSettingsViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

long ForecastTableSettingsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 2;
}

std::shared_ptr<ui::TableViewCell>
ForecastTableSettingsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    // The Subtitle style is needed because the detail label is used below without a null check.
    auto cell = ForecastTableSettingsStyle::dequeueRow(tableView, ui::TableViewCellStyle::Subtitle);
    const auto defaults = KRAPI::userDefaults();
    if (indexPath.row == 0) {
        cell->textLabel()->setText("Model");
        // Until a model name has been stored, the detail text is empty.
        cell->detailTextLabel()->setText(defaults->stringForKey("currentModelName").value_or(""));
    } else {
        cell->textLabel()->setText("Parameters");
        // Only 1 reads as "Advanced"; 0 and every other number show "Basic". This must match the
        // row order in ForecastTableParametersViewController.
        cell->detailTextLabel()->setText(defaults->integerForKey("modelViewParams") == 1 ? "Advanced"
                                                                                         : "Basic");
    }
    return cell;
}

void ForecastTableSettingsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    const auto navigation = navigationController();
    if (indexPath.row == 0) {
        auto selection = ForecastTableModelSelectionViewController::init();
        // The list gets all four values before it is pushed, so none of them is missing when it
        // comes on screen.
        selection->setAvailableModels(availableModels_);
        selection->setAvailableModelIds(availableModelIds_);
        selection->setModelID(modelID_);
        selection->setSpotID(spotID_);
        if (navigation) {
            navigation->pushViewController(selection, true);
        }
    } else if (indexPath.row == 1 && navigation) {
        // The parameters screen needs no input, since it works on the stored key alone.
        navigation->pushViewController(ForecastTableParametersViewController::init(), true);
    }
    // Both branches end here, so the row loses its highlight even when there was no navigation
    // controller to push onto.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
