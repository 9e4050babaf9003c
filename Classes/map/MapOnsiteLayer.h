#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/ReplyScope.h"
#include "platform/foundation/Value.h"

namespace fnd {
class DateFormatter;
} // namespace fnd
namespace maps {
class AnnotationView;
} // namespace maps
class MapLayerHost;
class OnsiteReportAnnotation;

// The map's onsite reports: the reports of the visible box as pins, each
// showing the reported wind as a server-drawn bubble. Only the latest fetch
// speaks for the map's box, and none speaks once the mode has changed.
//
// Main thread only.
class MapOnsiteLayer {
public:
    // What one fetch of the reports asks for: the visible box, the screen's
    // fractional zoom level and the settings read when it starts.
    struct Query {
        std::string unitsWindSpeed;
        std::string unitsTemperature;
        std::string unitsDistance;
        std::int64_t durationIndex = 0;
        float latMin = 0;
        float latMax = 0;
        float lonMin = 0;
        float lonMax = 0;
        float zoom = 0;
        std::string token;
        std::string activity;
    };

    explicit MapOnsiteLayer(MapLayerHost& host);
    MapOnsiteLayer(const MapOnsiteLayer&) = delete;
    MapOnsiteLayer& operator=(const MapOnsiteLayer&) = delete;

    // Every value is escaped as one query component.
    static std::string reportSetURL(const Query& query);
    // The server-drawn bubble of a report's wind on a screen of `screenScale`.
    static std::string bubbleURL(float average, std::int32_t direction, double screenScale);

    // Fetches the reports of the visible box; an earlier fetch's answer no
    // longer applies.
    void fetchReports();
    // Replies to fetches started for another mode no longer apply.
    void modeDidChange();
    // Replaces every pin by the pins of `reports` (a list of report objects;
    // null for none) and makes the one zoom a posted report asked for. The
    // selected pin stays, with its callout, while `reports` hold its report.
    void setReports(const fnd::Value& reports);
    // Takes the pins off the map; with `keepSelected`, all but the selected
    // one.
    void removePins(bool keepSelected = false);
    void setPinImage(maps::AnnotationView& pinView, const OnsiteReportAnnotation& report);

private:
    void zoomToUserOnceAfterPosting();
    // The selected pin; none while no pin is selected.
    std::shared_ptr<OnsiteReportAnnotation> selectedPin() const;

    MapLayerHost& host_;
    fnd::ReplyScope replies_;
    // Renewed when the pins go: their bubbles, still loading, have nowhere to
    // show.
    fnd::ReplyScope bubbleReplies_;
    std::shared_ptr<fnd::DateFormatter> dateReader_;
    std::shared_ptr<fnd::DateFormatter> dateWriter_;
};
