#pragma once

#include <memory>

#include "platform/maps/Annotation.h"

// Where the map screen's callout stands: the selected marker's position,
// moved along to each new selection. It has no title of its own.
//
// Main thread only.
class CalloutMapAnnotation : public maps::Annotation {
public:
    static std::shared_ptr<CalloutMapAnnotation> initWithLatitude(double latitude, double longitude);

    maps::Coordinate coordinate() const override { return {latitude_, longitude_}; }
    double latitude() const { return latitude_; }
    void setLatitude(double latitude) { latitude_ = latitude; }
    double longitude() const { return longitude_; }
    void setLongitude(double longitude) { longitude_ = longitude; }

private:
    double latitude_ = 0;
    double longitude_ = 0;
};
