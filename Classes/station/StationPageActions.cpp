/*
 * Opens the screens that belong to a station page and supplies its inline forecast row. Callers
 * reach the actions through current(), which returns the installed object or creates the default
 * one. Each action reads what it needs from the page when it is called, so it works with the
 * page's present spot and data. The alert editor and the forecast row are stored back in the page
 * and used again, while the screens that openRow creates itself are new on each call.
 */
#include "Classes/station/StationPageActions.h"

#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastScreensHost.h"
#include "Classes/station/MetaDataViewController.h"
#include "Classes/station/StationDetailViewController.h"
#include "Classes/station/StationForecastGraphViewController.h"
#include "Classes/station/StationForecastTableCell.h"
#include "Classes/station/StationForecastTableViewController.h"
#include "Classes/station/StationWindGraphDynamicTableCell.h"
#include "Classes/station/TideStationViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace {

// Returning a reference lets current() and setCurrent() work on the same slot. As a local static
// it is initialised on first use, whatever the order of other static objects.
std::shared_ptr<StationPageActions>& installedStationPageActions() {
    static std::shared_ptr<StationPageActions> actions;
    return actions;
}

constexpr const char* kStationNowcastNote =
    "No weather station here. Data at this spot is based on the Tallomir Nowcast model, which incorporates "
    "the "
    "best available observations and forecast data. The Nowcast is experimental.";

} // namespace

std::shared_ptr<StationPageActions> StationPageActions::current() {
    // Taken by reference, so the assignment below fills the shared slot. After setCurrent with
    // null the next call therefore creates the default actions again.
    auto& actions = installedStationPageActions();
    if (!actions) {
        actions = std::make_shared<StationPageActions>();
    }
    return actions;
}

void StationPageActions::setCurrent(std::shared_ptr<StationPageActions> actions) {
    installedStationPageActions() = std::move(actions);
}

void StationPageActions::presentInNavigation(ui::ViewController& page,
                                             const std::shared_ptr<ui::ViewController>& screen) {
    page.presentViewController(fnd::make<ui::NavigationController>(screen), true);
}

std::string StationPageActions::metaDataText(const KRSpot& spot, const std::string& graphLegendText) {
    // The same two types count as virtual in generalInfoIsVirtual of StationGeneralInfoTableCell;
    // keep both tests in step, or the row and this text will disagree about a spot.
    const bool virtualSpot = spot.type() == KRSpot::NowcastPoint || spot.type() == KRSpot::UserDefinedSpot;
    const std::string second =
        virtualSpot ? fnd::LocalizedStrings::localizedString(kStationNowcastNote) : graphLegendText;
    const auto& source = spot.sourceMessage();
    // The text "(null)" is what Foundation formatting prints for a missing object, so it counts as
    // no message, just like a missing or empty one.
    if (!source || source->empty() || *source == "(null)") {
        return second;
    }
    // A blank line separates the parts: source "A" and second part "B" give A, an empty line, then
    // B.
    return fnd::format("%@\r\n\r\n%@", *source, second);
}

// Rows 1, 2, 4 and 5 only prepare a screen and leave presenting it to the end of the method. Row 3
// returns the result of presentNearbyTides directly. Rows 3 and 4 read from the spot and return
// none without it, whereas rows 1 and 2 pass even a null spot on to their screens.
std::shared_ptr<ui::ViewController> StationPageActions::openRow(StationDetailViewController& page, long row) {
    const auto spot = page.spot();
    std::shared_ptr<ui::ViewController> screen;
    switch (row) {
    // The forecast screens get the page's spot rather than the application's
    // current spot: that one stays what the page refreshes from, also after
    // a reply that left the page without a spot.
    case 1: {
        // The graph screen's row is the page's scrolling wind graph.
        ForecastScreensHost::current()->setGraphCellMaker(&StationWindGraphDynamicTableCell::graphRow);
        auto graph = StationForecastGraphViewController::init();
        graph->setSpot(spot);
        screen = graph;
        break;
    }
    case 2: {
        auto table = StationForecastTableViewController::init();
        table->setSpot(spot);
        screen = table;
        break;
    }
    case 3: {
        if (!spot) {
            return nullptr;
        }
        const auto coordinate = spot->coordinate();
        // The narrowing to float is explicit and shifts the position by a metre or so at most.
        return TideStationViewController::presentNearbyTides(page, static_cast<float>(coordinate.latitude),
                                                             static_cast<float>(coordinate.longitude), false);
    }
    case 4: {
        if (!spot) {
            return nullptr;
        }
        auto information = MetaDataViewController::init();
        information->setTitle(spot->title().value_or(std::string()));
        information->setAdjustLineHeight(false);
        information->setMetaDataValue(metaDataText(*spot, page.graphLegendText()));
        screen = information;
        break;
    }
    case 5: {
        auto dashboard =
            StationDetailViewController::initWithNibName(StationDetailViewController::kInterfaceFileName);
        // The dashboard is another instance of the page's own class, told apart by this flag,
        // which is set before the screen is presented.
        dashboard->setIsDashboard(true);
        screen = dashboard;
        break;
    }
    default:
        return nullptr;
    }
    presentInNavigation(page, screen);
    return screen;
}

std::shared_ptr<ui::ViewController> StationPageActions::showAddAlert(StationDetailViewController& page) {
    auto editor = page.alertViewController();
    if (!editor) {
        editor = KRAlertViewController::init();
        page.setAlertViewController(editor);
    }
    // This runs on each opening, because an editor kept by the page could otherwise still hold the
    // spot of an earlier one. The null alert means that no existing alert is handed over.
    editor->setAlert(nullptr, page.spot());
    presentInNavigation(page, editor);
    return editor;
}

std::shared_ptr<ui::TableViewCell>
StationPageActions::dashboardForecastCell(StationDetailViewController& page) {
    // The row is created once and kept by the page. All the settings below are applied to a kept
    // row as well, so it is refilled with the page's current models and data each time.
    auto cell = page.dashboardForecastCell();
    if (!cell) {
        cell = StationForecastTableCell::initWithStyle(ui::TableViewCellStyle::Default, "ForecastTableCell");
        page.setDashboardForecastCell(cell);
    }
    cell->setFrame({});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setModelsAtSpot(page.modelsAtSpot());
    cell->setTableCell(page.rawModelData(), page.view()->frame());
    return cell;
}
