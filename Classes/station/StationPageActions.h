#pragma once

#include <memory>
#include <string>

class KRSpot;
class StationDetailViewController;
namespace ui {
class TableViewCell;
class ViewController;
} // namespace ui

// What the station page's navigation rows, its alert button and the
// dashboard's forecast row lead to: the forecast graph and table screens,
// the nearby tide list, the station information, the dashboard, the alert
// editor (kept by the page) and the inline forecast table. An application
// may install its own actions; the defaults open the real screens. Main
// thread only.
class StationPageActions {
public:
    virtual ~StationPageActions() = default;

    // A tap on row 1 ("Wind Graph"), 2 ("Forecast Table"), 3 ("Nearby Tide
    // Spots"), 4 ("Metadata") or 5 ("Dashboard") of the phone and tablet
    // layouts. Returns the screen presented, none for another row.
    virtual std::shared_ptr<ui::ViewController> openRow(StationDetailViewController& page, long row);
    // The alert button of a favourite spot.
    virtual std::shared_ptr<ui::ViewController> showAddAlert(StationDetailViewController& page);
    // The dashboard's inline forecast table of the page's model data; the
    // page keeps the one row.
    virtual std::shared_ptr<ui::TableViewCell> dashboardForecastCell(StationDetailViewController& page);

    // The information text of the "Metadata" row: the spot's source message
    // followed by the nowcast note (nowcast points and user-defined spots)
    // or by the graph legend (stations); the second part alone when the
    // spot has no source message.
    static std::string metaDataText(const KRSpot& spot, const std::string& graphLegendText);

    // Puts `screen` as the root of a new navigation controller and presents
    // it from `page`, animated.
    static void presentInNavigation(ui::ViewController& page,
                                    const std::shared_ptr<ui::ViewController>& screen);

    static std::shared_ptr<StationPageActions> current();
    // None restores the defaults.
    static void setCurrent(std::shared_ptr<StationPageActions> actions);
};
