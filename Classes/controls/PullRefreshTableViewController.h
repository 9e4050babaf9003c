#pragma once

#include <memory>
#include <string>

#include "platform/kit/PullRefreshTableViewController.h"

// The platform's pull-to-refresh table screen with what every list of the
// application built on it shares: the advertising banner as it appears, a
// bottom inset that lets the last rows scroll out from under the banner,
// and a refresh header laid out for the current screen width.
class PullRefreshTableViewController : public kit::PullRefreshTableViewController {
public:
    explicit PullRefreshTableViewController(fnd::Passkey,
                                            ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~PullRefreshTableViewController() override;

    std::string className() const override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Insets the table by 0 at the top and sides and by the banner's room
    // at the bottom: 160 points on a tablet, 100 on a phone.
    void adjustTableViewContentInset();
    // Lays the refresh header out across the screen's width, the arrow and
    // the spinner just left of the pull text, then adjusts the inset. Lists
    // call it after loading data and after rotations.
    void adjustControlPlacement();

    static constexpr double kTabletBannerRoom = 160;
    static constexpr double kPhoneBannerRoom = 100;
};
