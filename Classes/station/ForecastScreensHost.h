#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Rect.h"

class KRSpot;
namespace ui {
class TableViewCell;
class ViewController;
} // namespace ui

// What the forecast table and graph screens use of the application
// delegate: the current spot that every opener sets first, the shared
// advertising banner and the station page's wind graph cell. The
// application delegate installs its own; until then the default keeps the
// spot in memory, shows no banner and gives a plain graph row. Main thread
// only.
class ForecastScreensHost {
public:
    // Makes the wind graph row of a spot for a host view frame.
    using GraphCellMaker = std::function<std::shared_ptr<ui::TableViewCell>(
        const std::shared_ptr<ui::TableViewCell>& reusable, const std::shared_ptr<KRSpot>& spot,
        const gfx::Rect& hostFrame)>;

    virtual ~ForecastScreensHost() = default;

    virtual std::shared_ptr<KRSpot> currentSpot() const { return currentSpot_; }
    virtual void setCurrentSpot(std::shared_ptr<KRSpot> spot) { currentSpot_ = std::move(spot); }

    // Seconds since 1970 of the last banner load; 0 asks for a new banner at once.
    virtual void setRefreshAdTimeStamp([[maybe_unused]] double seconds) {}
    // Shows the banner at the bottom of `host` (flags as the application
    // delegate's banner call takes them).
    virtual void dfpGetAdBanner([[maybe_unused]] bool keepBottomFree,
                                [[maybe_unused]] const std::shared_ptr<ui::ViewController>& host,
                                [[maybe_unused]] bool overSideMenu) {}

    // The graph screen's row; the default is an empty cell of the row's
    // reuse identifier until the station page's graph cell is installed.
    virtual std::shared_ptr<ui::TableViewCell> graphCell(const std::shared_ptr<ui::TableViewCell>& reusable,
                                                         const std::shared_ptr<KRSpot>& spot,
                                                         const gfx::Rect& hostFrame);
    void setGraphCellMaker(GraphCellMaker maker) { graphCellMaker_ = std::move(maker); }

    static std::shared_ptr<ForecastScreensHost> current();
    // None restores the default.
    static void setCurrent(std::shared_ptr<ForecastScreensHost> host);

private:
    std::shared_ptr<KRSpot> currentSpot_;
    GraphCellMaker graphCellMaker_;
};
