#pragma once

#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// The forecast-map picture until a service that draws it is installed: a
// plain PNG of the asked size. The route is added only when no other service
// answers it yet (graphs and gauges are GraphService's).
class PlaceholderImageService : public Service {
public:
    static constexpr int kLargestSide = 2048;

    void registerRoutes(Server& server) override;

    // The picture for `widthKey` by `heightKey` of the request (320 by 240
    // when absent, each side kept within 1 to kLargestSide).
    static Reply placeholderPng(const Request& request, const std::string& widthKey,
                                const std::string& heightKey);
};

} // namespace standin
