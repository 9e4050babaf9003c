/*
 * Gives the settings tables one look: styleTable dresses the table itself, and dequeueRow hands
 * out rows that are already styled. All rows share one reuse identifier, so a table should ask for
 * a single cell style.
 */
#include "Classes/station/ForecastTableSettingsStyle.h"

#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

void ForecastTableSettingsStyle::styleTable(ui::TableView& table) {
    table.setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(table.bounds()));
    table.setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    table.setSeparatorColor(gfx::Color::withWhite(41.0 / 255.0, 1));
}

std::shared_ptr<ui::TableViewCell> ForecastTableSettingsStyle::dequeueRow(ui::TableView& table,
                                                                          ui::TableViewCellStyle style) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The style counts only for a new cell; a reused one keeps the style it was made with.
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(style, kCellIdentifier);
    }
    styleRow(*cell);
    return cell;
}

void ForecastTableSettingsStyle::styleRow(ui::TableViewCell& cell) {
    cell.setBackgroundColor(gfx::Color::clearColor());
    cell.textLabel()->setTextColor(gfx::Color::whiteColor());
    // Not every cell has a detail label, so its colour is set only where there is one.
    if (const auto detail = cell.detailTextLabel()) {
        detail->setTextColor(gfx::Color::whiteColor());
    }
    cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}
