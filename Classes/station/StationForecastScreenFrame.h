#pragma once

#include <functional>
#include <memory>

class KRSpot;
namespace ui {
class TableViewController;
class ViewController;
} // namespace ui

// What the station's forecast table and graph screens share around their
// table: the spot they show, named in the title; the dark table under a
// white bar with a Done button; the banner beside it. Main thread only.
class StationForecastScreenFrame {
public:
    // Keeps `spot` when the opener gave one, otherwise takes the host's
    // current spot (a console line when there is none either), and shows its
    // name as the title of `screen`.
    static void takeSpot(ui::ViewController& screen, std::shared_ptr<KRSpot>& spot);

    // A white navigation bar, separators in the lists' dark grey from edge
    // to edge, and a Done button that calls the screen's done().
    template <class Screen> static void styleTable(Screen& screen) {
        std::weak_ptr<Screen> weakScreen = std::static_pointer_cast<Screen>(screen.shared_from_this());
        styleTable(screen, [weakScreen] {
            if (const auto live = weakScreen.lock()) {
                live->done();
            }
        });
    }
    static void styleTable(ui::TableViewController& screen, std::function<void()> done);

    // Asks the host for a new banner at the bottom of `screen`, over the
    // side-menu container.
    static void showBanner(ui::ViewController& screen);
};
