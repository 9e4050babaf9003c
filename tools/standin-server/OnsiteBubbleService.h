#pragma once

#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// The web host's onsite-report pin pictures, "/cgi-bin/bubble": a speech
// bubble with the reported average wind "s" (a whole number, 0 to 999) and
// an arrow flying with the wind that comes from "d" degrees, drawn at the
// screen scale "sc" (1, 2 or 3; 1 when absent) as a PNG of kWidth by
// kHeight points. Anything else is HTTP 400 in plain text.
class OnsiteBubbleService : public Service {
public:
    static constexpr const char* kPath = "/cgi-bin/bubble";
    static constexpr int kWidth = 50;
    static constexpr int kHeight = 40;

    void registerRoutes(Server& server) override;
    Reply bubble(const Request& request);
};

} // namespace standin
