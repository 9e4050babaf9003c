#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// The spot types a saved map view shows, in two lists of type codes. The map
// screen and the options menu change the lists of the active view in place.
class MapContainerMarkers {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<MapContainerMarkers> initWithDictionary(const KRDataRow& dictionary);

    // Defined where the JSON value type is complete.
    MapContainerMarkers();
    ~MapContainerMarkers();
    MapContainerMarkers(const MapContainerMarkers&);
    MapContainerMarkers& operator=(const MapContainerMarkers&);

    const std::vector<fnd::Value>& data() const { return data_; }
    void setData(std::vector<fnd::Value> data);
    const std::vector<fnd::Value>& loc() const { return loc_; }
    void setLoc(std::vector<fnd::Value> loc);

private:
    std::vector<fnd::Value> data_;
    std::vector<fnd::Value> loc_;
};
