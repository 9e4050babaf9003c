/*
 * Serves a tide station's highs and lows as JSON and its tide curve as a PNG. Both handlers look
 * up the station from a query value, take the span from the clock and the station's hour offset,
 * and build the station's model afresh. The catalog is the only state they share, and a failed
 * lookup or drawing is answered with an HTML page.
 */
#include "tools/standin-server/TideService.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/TideGraph.h"
#include "tools/standin-server/TideModel.h"
#include "tools/standin-server/TimeText.h"

namespace standin {

namespace {

// Gives null for a missing or non-positive id, an unknown spot and a spot of another type alike,
// so the handlers answer all of these with the same 404. The sign is checked before the cast
// because a negative id would turn into a huge unsigned one.
const SpotRecord* tideStationOf(const SpotCatalog& spots, const Request& request, const char* key) {
    const auto id = QueryValues::integer(request, key);
    if (!id || *id <= 0) {
        return nullptr;
    }
    const SpotRecord* spot = spots.find(static_cast<std::uint64_t>(*id));
    return spot && spot->type == SpotCodes::tideStation ? spot : nullptr;
}

// The web host answers a wrong station with an error page, not with JSON.
Reply tideErrorPage(int status, const std::string& message) {
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html";
    reply.body = "<html><body><h1>" + message + "</h1></body></html>";
    return reply;
}

TideGraph::Span tideSpanOf(const SpotRecord& station) {
    const int offset = GeoMath::utcOffsetHours(station.longitude());
    const double now = fnd::Clock::now();
    // Rounds down to the day in local time, then goes back to UTC. At 05:00 UTC with an offset of
    // -8 it is 21:00 on the previous local day, so the span starts at 08:00 UTC the day before.
    const double localMidnight = std::floor((now + offset * 3600.0) / 86400.0) * 86400.0 - offset * 3600.0;
    return {localMidnight, localMidnight + TideService::kDays * 86400.0, now, offset};
}

// "2026-12-13 05:42 GMT-8": the day, one space, and the time the page shows.
std::string tideDateTime(double time, int utcOffsetHours) {
    return TimeText::local(time, utcOffsetHours).substr(0, 16) + " " +
           TimeText::zoneAbbreviation(utcOffsetHours);
}

} // namespace

TideService::TideService(std::shared_ptr<const SpotCatalog> spots) : spots_(std::move(spots)) {}

void TideService::registerRoutes(Server& server) {
    // The handlers hold a plain pointer to this service, so it must live as long as the server can
    // still call them.
    server.setRoute(kEventsPath, [this](const Request& request) { return events(request); });
    server.setRoute(kGraphPath, [this](const Request& request) { return graph(request); });
}

Reply TideService::events(const Request& request) const {
    const SpotRecord* station = tideStationOf(*spots_, request, "location_id");
    if (!station) {
        return tideErrorPage(404, "No such tide station");
    }
    const TideGraph::Span span = tideSpanOf(*station);
    nlohmann::json list = nlohmann::json::array();
    // The events come in time order, so the list needs no sorting. They carry their own values, so
    // the temporary model need not outlive the call.
    for (const TideEvent& event : TideModel::forStation(*station).events(span.start, span.end)) {
        char value[32];
        std::snprintf(value, sizeof value, "%.2f ft", event.height);
        list.push_back({{"eventName", event.high ? "High Tide" : "Low Tide"},
                        {"eventValue", value},
                        {"dateTime", tideDateTime(event.time, span.utcOffsetHours)}});
    }
    Reply reply;
    reply.body = nlohmann::json{{"tideEvents", std::move(list)}}.dump();
    reply.contentType = "application/json";
    return reply;
}

Reply TideService::graph(const Request& request) const {
    const SpotRecord* station = tideStationOf(*spots_, request, "station_id");
    if (!station) {
        return tideErrorPage(404, "No such tide station");
    }
    // A missing or non-finite size takes the fallback; the finite test comes first because
    // rounding NaN or infinity has no defined result. TideGraph::png brings the sizes into its
    // range, so a width of 0 is drawn as 1.
    const auto side = [&request](const char* key, int fallback) {
        const auto value = QueryValues::number(request, key);
        return value && std::isfinite(*value) ? static_cast<int>(std::lround(*value)) : fallback;
    };
    auto png = TideGraph::png(TideModel::forStation(*station), tideSpanOf(*station), side("width", 960),
                              side("height", 200));
    // The station was found at this point, so the failure is reported as a server error and not as
    // a wrong station.
    if (!png) {
        return tideErrorPage(500, "The tide graph could not be drawn");
    }
    Reply reply;
    reply.body = std::move(*png);
    reply.contentType = "image/png";
    return reply;
}

} // namespace standin
