#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// One usage event a client reported.
struct TrackingEvent {
    // The decoded query fields by key.
    std::map<std::string, std::string> fields;
    // The query exactly as sent, to check the client's escaping.
    std::string rawQuery;
};

// The "common" service's addTrackingEvent (tl_token, event, activity,
// spot_id, fav_spot_id, lat, lon): keeps every event in memory for tests
// and answers status 0. The client ignores the answer.
class TrackingService : public Service {
public:
    void registerRoutes(Server& server) override;
    std::vector<TrackingEvent> events() const;
    void clear();
    Reply addTrackingEvent(const Request& request);

private:
    mutable std::mutex mutex_;
    std::vector<TrackingEvent> events_;
};

} // namespace standin
