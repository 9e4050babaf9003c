#include "Classes/station/ForecastTableModelSelectionViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "Classes/server/KRAPI.h"
#include "Classes/station/ForecastTableSettingsStyle.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ForecastTableModelSelectionViewController::ForecastTableModelSelectionViewController(fnd::Passkey key,
                                                                                     ui::TableViewStyle style)
    : ForecastTableSettingsScreen(key, style) {}

std::shared_ptr<ForecastTableModelSelectionViewController> ForecastTableModelSelectionViewController::init() {
    return fnd::make<ForecastTableModelSelectionViewController>(ui::TableViewStyle::Plain);
}

std::string ForecastTableModelSelectionViewController::className() const {
    return "ForecastTableModelSelectionViewController";
}

void ForecastTableModelSelectionViewController::viewDidLoad() {
    ForecastTableSettingsScreen::viewDidLoad();
    ForecastTableSettingsStyle::styleTable(*tableView());
    setTitle("Model Selection");
}

ui::InterfaceOrientationMask
ForecastTableModelSelectionViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

long ForecastTableModelSelectionViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(availableModels_.size());
}

std::shared_ptr<ui::TableViewCell>
ForecastTableModelSelectionViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = ForecastTableSettingsStyle::dequeueRow(tableView, ui::TableViewCellStyle::Default);
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(row < availableModels_.size() ? availableModels_[row] : std::string());
    return cell;
}

void ForecastTableModelSelectionViewController::saveModelAtRow(std::size_t row) {
    // The two lists come from one reply; a shorter id list offers nothing to save.
    if (row >= availableModels_.size() || row >= availableModelIds_.size()) {
        return;
    }
    char spotText[32];
    std::snprintf(spotText, sizeof spotText, "%lu", static_cast<unsigned long>(spotID_));
    const auto defaults = KRAPI::userDefaults();
    fnd::Value params = fnd::Value::array();
    if (const auto saved = defaults->objectForKey("modelRequestParams"); saved && saved->is_array()) {
        params = *saved;
    }
    fnd::Value kept = fnd::Value::array();
    for (const auto& pair : params) {
        const bool sameSpot =
            pair.is_array() && !pair.empty() && fnd::textValue(pair[0]).value_or("") == spotText;
        if (!sameSpot) {
            kept.push_back(pair);
        }
    }
    kept.push_back(fnd::Value::array({spotText, availableModelIds_[row]}));
    defaults->setObject("modelRequestParams", kept);
    defaults->setObject("currentModelName", availableModels_[row]);
    defaults->synchronize();
}

void ForecastTableModelSelectionViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0) {
        return;
    }
    saveModelAtRow(static_cast<std::size_t>(indexPath.row));
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}
