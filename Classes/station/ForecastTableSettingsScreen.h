#pragma once

#include "platform/ui/TableViewController.h"

// What the three forecast table settings screens share on a sideways
// tablet: each leaves the advertising column its room and shows the column
// there, when it appears and after each turn. The screen it was pushed from
// may have held the column; once that screen's view has left the window,
// the column it holds would show nowhere. Main thread only.
class ForecastTableSettingsScreen : public ui::TableViewController {
public:
    using ui::TableViewController::TableViewController;

    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

private:
    void keepBesideColumn();
};
