/*
 * Holds the one host the tide screens share: it is created on first request, and setting null
 * makes the next request create a new default.
 */
#include "Classes/station/TideScreensHost.h"

namespace {

std::shared_ptr<TideScreensHost>& installedTideScreensHost() {
    static std::shared_ptr<TideScreensHost> host;
    return host;
}

} // namespace

std::shared_ptr<TideScreensHost> TideScreensHost::current() {
    auto& host = installedTideScreensHost();
    if (!host) {
        host = std::make_shared<TideScreensHost>();
    }
    return host;
}

void TideScreensHost::setCurrent(std::shared_ptr<TideScreensHost> host) {
    installedTideScreensHost() = std::move(host);
}
