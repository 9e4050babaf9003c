#pragma once

#include <memory>
#include <vector>

class KRSpot;
namespace ui {
class View;
class ViewController;
} // namespace ui

// What the tide screens use of the application delegate: the list of nearby
// tide stations it keeps for them and the shared advertising banner. The
// application delegate installs itself as the current host; until then the
// default keeps the list in memory and shows no banner. Main thread only.
class TideScreensHost {
public:
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    virtual ~TideScreensHost() = default;

    // The nearby tide stations of the last search, nearest first.
    virtual SpotList tidesArray() const { return tides_; }
    virtual void setTidesArray(SpotList spots) { tides_ = std::move(spots); }

    // The shared banner view, none before the first banner loaded.
    virtual std::shared_ptr<ui::View> dfpAdBanner() { return nullptr; }
    // Seconds since 1970 of the last banner load; 0 asks for a new banner at once.
    virtual void setRefreshAdTimeStamp([[maybe_unused]] double seconds) {}
    // Shows the banner at the bottom of `host`. `keepBottomFree`: the tablet
    // tower must leave the bottom edge free; `overSideMenu`: the screen sits
    // over the side-menu container.
    virtual void dfpGetAdBanner([[maybe_unused]] bool keepBottomFree,
                                [[maybe_unused]] const std::shared_ptr<ui::ViewController>& host,
                                [[maybe_unused]] bool overSideMenu) {}

    static std::shared_ptr<TideScreensHost> current();
    // None restores the default.
    static void setCurrent(std::shared_ptr<TideScreensHost> host);

private:
    SpotList tides_;
};
