#pragma once

#include <functional>
#include <memory>

namespace ui {
class ViewController;
} // namespace ui

// The one station page that the map's callouts and the wind and favourites
// lists share, kept by the application delegate. A screen stands in one
// place at a time, while each of these openers shows the page in a place of
// its own: the map makes it the root of the right-hand panel's navigation,
// the lists push it on their own. So every opener takes the page through
// here, which first takes it out of wherever an earlier opener left it.
//
// Main thread only.
class SharedStationPage {
public:
    using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

    // The kept page; when there is none yet, the one `make` gives (a page
    // from the station page's interface file without it), now kept. Without
    // an application delegate nothing keeps it: each call makes one.
    static std::shared_ptr<ui::ViewController> page(const Factory& make = {});

    // The kept page (as page() gives it), out of the navigation stack it
    // stood in, with the screens an earlier opener pushed above it: free
    // to be pushed or made the root of a navigation.
    static std::shared_ptr<ui::ViewController> takeForShowing(const Factory& make = {});

    // Takes `screen` out of its parent. From a navigation stack it leaves
    // with the screens above it; a navigation it was the root of is left
    // empty, to be replaced by whoever shows a screen there next.
    static void takeOut(ui::ViewController& screen);
};
