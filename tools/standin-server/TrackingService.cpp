/*
 * Collects the usage events that requests report and hands them out as a copy made under the
 * mutex, so a caller can go through them while more arrive.
 */
#include "tools/standin-server/TrackingService.h"

#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/Server.h"

namespace standin {

void TrackingService::registerRoutes(Server& server) {
    server.setRoute(restPath("common", "addTrackingEvent"),
                    [this](const Request& request) { return addTrackingEvent(request); });
}

std::vector<TrackingEvent> TrackingService::events() const {
    std::scoped_lock lock(mutex_);
    return events_;
}

void TrackingService::clear() {
    std::scoped_lock lock(mutex_);
    events_.clear();
}

Reply TrackingService::addTrackingEvent(const Request& request) {
    TrackingEvent event;
    for (const auto& [key, value] : request.queryPairs) {
        // emplace keeps the first value of a repeated key; later ones remain visible only in
        // rawQuery.
        event.fields.emplace(key, value);
    }
    event.rawQuery = request.rawQuery;
    {
        // The event is complete before the lock is taken, so the lock covers just the append.
        std::scoped_lock lock(mutex_);
        events_.push_back(std::move(event));
    }
    return Envelope::reply(Envelope::success, "OK");
}

} // namespace standin
