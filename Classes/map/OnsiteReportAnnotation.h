#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/maps/Annotation.h"

// One onsite report on the map: where it was made, what it says, and the
// wind it reported, from which its pin's bubble picture is drawn. A new one
// has zero numbers and no texts.
//
// Main thread only.
class OnsiteReportAnnotation : public maps::Annotation {
public:
    maps::Coordinate coordinate() const override { return coordinate_; }
    void setCoordinate(const maps::Coordinate& coordinate) { coordinate_ = coordinate; }
    // The narrative and notes, shown in the pin's callout.
    std::optional<std::string> title() const override { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // When the report was made, written for display.
    std::optional<std::string> subtitle() const override { return subtitle_; }
    void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }
    std::int32_t report_id() const { return reportId_; }
    void setReport_id(std::int32_t reportId) { reportId_ = reportId; }
    // Whether the report gave a wind at all; without one, avg and direction
    // are 0 and stand for nothing.
    bool hasWind() const { return hasWind_; }
    void setHasWind(bool hasWind) { hasWind_ = hasWind; }
    // The average wind, in the unit the reports were asked for.
    float avg() const { return avg_; }
    void setAvg(float avg) { avg_ = avg; }
    // Degrees the wind came from.
    std::int32_t direction() const { return direction_; }
    void setDirection(std::int32_t direction) { direction_ = direction; }
    // The report's short link as the server sent it.
    std::optional<std::string> url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

private:
    maps::Coordinate coordinate_;
    std::optional<std::string> title_;
    std::optional<std::string> subtitle_;
    std::int32_t reportId_ = 0;
    bool hasWind_ = false;
    float avg_ = 0;
    std::int32_t direction_ = 0;
    std::optional<std::string> url_;
};
