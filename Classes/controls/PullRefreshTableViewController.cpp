/*
 * Lays out a pull-to-refresh table so that an advertising banner and the refresh header have their
 * places. Each appearance asks the application services for the banner and sets the bottom inset.
 * The header's label, arrow and spinner are placed from the table's current width, so the
 * placement has to be run again whenever that width changes.
 */
#include "Classes/controls/PullRefreshTableViewController.h"

#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

PullRefreshTableViewController::PullRefreshTableViewController(fnd::Passkey key, ui::TableViewStyle style)
    : kit::PullRefreshTableViewController(key, style) {}

PullRefreshTableViewController::~PullRefreshTableViewController() = default;

std::string PullRefreshTableViewController::className() const {
    return "PullRefreshTableViewController";
}

void PullRefreshTableViewController::viewWillAppear(bool animated) {
    kit::PullRefreshTableViewController::viewWillAppear(animated);
    KRApplicationServices::current()->dfpGetAdBanner();
    adjustTableViewContentInset();
}

void PullRefreshTableViewController::viewWillDisappear(bool animated) {
    kit::PullRefreshTableViewController::viewWillDisappear(animated);
}

void PullRefreshTableViewController::adjustTableViewContentInset() {
    const auto table = tableView();
    if (!table) {
        return;
    }
    const bool tablet = fnd::Device::isTablet();
    // Replaces all four sides at once, so an inset set elsewhere does not survive this call.
    table->setContentInset({0, 0, tablet ? kTabletBannerRoom : kPhoneBannerRoom, 0});
}

// The header lies across the table, however wide the table is now (the
// screen's width, or less beside the tablet's advertising column).
void PullRefreshTableViewController::adjustControlPlacement() {
    const auto table = tableView();
    const double width =
        table ? table->bounds().width() : Utils::getCurrentScreenBoundsDependOnOrientation().width();
    const double height = kRefreshHeaderHeight;
    if (const auto& header = refreshHeaderView()) {
        // The negative y puts the header directly above the first row, out of view until the table
        // is pulled down.
        header->setFrame({0, -height, width, height});
    }
    double textWidth = 0;
    if (const auto& label = refreshLabel()) {
        label->setFrame({0, 0, width, height});
        gfx::TextStyle style;
        // Measured in the label's own font, so the icons follow the text when the font changes.
        // Without a label the width stays 0.
        style.font = label->font();
        style.numberOfLines = 1;
        textWidth = gfx::TextLayout::measure(textPull(), style).width;
    }
    // Where a centred text starts. With a width of 320 and a text of 120, left is 100: the arrow
    // spans 65 to 95 and the spinner 75 to 95, both ending 5 points before the text and both
    // centred at y 26.
    const double left = width / 2 - textWidth / 2;
    if (const auto& arrow = refreshArrow()) {
        arrow->setFrame({left - 35, 11, 30, 30});
    }
    if (const auto& spinner = refreshSpinner()) {
        spinner->setFrame({left - 25, 16, 20, 20});
    }
    adjustTableViewContentInset();
}
