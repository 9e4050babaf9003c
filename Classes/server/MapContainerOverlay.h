#pragma once

#include <memory>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

class MapContainerMarkers;

// The layers of a saved map view. Each layer but the markers is an option
// dictionary kept as read; a layer is on when it is present.
class MapContainerOverlay {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<MapContainerOverlay> initWithDictionary(const KRDataRow& dictionary);

    const std::shared_ptr<MapContainerMarkers>& markers() const { return markers_; }
    void setMarkers(std::shared_ptr<MapContainerMarkers> markers);
    const std::shared_ptr<const fnd::Value>& nautical() const { return nautical_; }
    void setNautical(std::shared_ptr<const fnd::Value> nautical);
    const std::shared_ptr<const fnd::Value>& marinefx() const { return marinefx_; }
    void setMarinefx(std::shared_ptr<const fnd::Value> marinefx);
    const std::shared_ptr<const fnd::Value>& sst() const { return sst_; }
    void setSst(std::shared_ptr<const fnd::Value> sst);
    const std::shared_ptr<const fnd::Value>& satellite() const { return satellite_; }
    void setSatellite(std::shared_ptr<const fnd::Value> satellite);
    const std::shared_ptr<const fnd::Value>& radar() const { return radar_; }
    void setRadar(std::shared_ptr<const fnd::Value> radar);
    const std::shared_ptr<const fnd::Value>& generalweather() const { return generalweather_; }
    void setGeneralweather(std::shared_ptr<const fnd::Value> generalweather);
    const std::shared_ptr<const fnd::Value>& currents() const { return currents_; }
    void setCurrents(std::shared_ptr<const fnd::Value> currents);
    const std::shared_ptr<const fnd::Value>& fx() const { return fx_; }
    void setFx(std::shared_ptr<const fnd::Value> fx);
    const std::shared_ptr<const fnd::Value>& onsitereports() const { return onsitereports_; }
    void setOnsitereports(std::shared_ptr<const fnd::Value> onsitereports);

private:
    std::shared_ptr<MapContainerMarkers> markers_;
    std::shared_ptr<const fnd::Value> nautical_;
    std::shared_ptr<const fnd::Value> marinefx_;
    std::shared_ptr<const fnd::Value> sst_;
    std::shared_ptr<const fnd::Value> satellite_;
    std::shared_ptr<const fnd::Value> radar_;
    std::shared_ptr<const fnd::Value> generalweather_;
    std::shared_ptr<const fnd::Value> currents_;
    std::shared_ptr<const fnd::Value> fx_;
    std::shared_ptr<const fnd::Value> onsitereports_;
};
