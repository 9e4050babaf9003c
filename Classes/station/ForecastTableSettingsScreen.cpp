/*
 * Fits the table beside the advertising column and then asks for the banner, each time after the
 * base class has handled the appearance or the turn. A subclass that overrides either method must
 * call this version, or both steps are skipped.
 */
#include "Classes/station/ForecastTableSettingsScreen.h"

#include "Classes/server/AdvertisingColumn.h"
#include "Classes/station/StationForecastScreenFrame.h"
#include "platform/ui/TableView.h"

void ForecastTableSettingsScreen::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    keepBesideColumn();
}

void ForecastTableSettingsScreen::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    keepBesideColumn();
}

void ForecastTableSettingsScreen::keepBesideColumn() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
    StationForecastScreenFrame::showBanner(*this);
}
