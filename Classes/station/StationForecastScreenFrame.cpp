/*
 * Settles which spot a forecast screen shows and titles it, styles its table and navigation bar,
 * and asks for a banner, relying on ForecastScreensHost::current() for the fallback spot and for
 * the banner.
 */
#include "Classes/station/StationForecastScreenFrame.h"

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastScreensHost.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"

void StationForecastScreenFrame::takeSpot(ui::ViewController& screen, std::shared_ptr<KRSpot>& spot) {
    // `spot` is the screen's own pointer, passed by reference, so the fallback written here stays
    // with the screen after the call.
    if (!spot) {
        spot = ForecastScreensHost::current()->currentSpot();
    }
    if (!spot) {
        fnd::Log::info("Exception: no current spot");
    }
    // A missing spot and a spot without a name both give an empty title.
    screen.setTitle(spot && spot->name() ? *spot->name() : std::string());
}

void StationForecastScreenFrame::styleTable(ui::TableViewController& screen, std::function<void()> done) {
    // A screen without a navigation controller skips the tint, but still gets its separators and
    // Done button.
    if (const auto navigation = screen.navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    const auto table = screen.tableView();
    table->setSeparatorColor(gfx::Color::withWhite(41.0 / 255.0, 1));
    KRRowStyle::removeSeparatorInsets(*table);
    screen.navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [done = std::move(done)](ui::BarButtonItem&) { done(); }));
}

void StationForecastScreenFrame::showBanner(ui::ViewController& screen) {
    const auto host = ForecastScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, screen.shared_from_this(), true);
}
