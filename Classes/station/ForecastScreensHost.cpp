#include "Classes/station/ForecastScreensHost.h"

#include "platform/ui/TableViewCell.h"

namespace {

std::shared_ptr<ForecastScreensHost>& installedForecastScreensHost() {
    static std::shared_ptr<ForecastScreensHost> host;
    return host;
}

constexpr const char* kForecastGraphCellIdentifier = "StationeGraphDynamicCell";

} // namespace

std::shared_ptr<ui::TableViewCell>
ForecastScreensHost::graphCell(const std::shared_ptr<ui::TableViewCell>& reusable,
                               const std::shared_ptr<KRSpot>& spot, const gfx::Rect& hostFrame) {
    if (graphCellMaker_) {
        return graphCellMaker_(reusable, spot, hostFrame);
    }
    if (reusable) {
        return reusable;
    }
    return fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kForecastGraphCellIdentifier);
}

std::shared_ptr<ForecastScreensHost> ForecastScreensHost::current() {
    auto& host = installedForecastScreensHost();
    if (!host) {
        host = std::make_shared<ForecastScreensHost>();
    }
    return host;
}

void ForecastScreensHost::setCurrent(std::shared_ptr<ForecastScreensHost> host) {
    installedForecastScreensHost() = std::move(host);
}
