/*
 * Turns the "overlays" part of a saved map view into a record, using a table that ties JSON keys
 * to members and a shared reader that works through it. The markers become a record of their own,
 * while the other layers stay as generic values. The setters swap in a new pointer, so what the
 * pointer holds is the on or off state of a layer, with no separate flag to keep in step.
 */
#include "Classes/server/MapContainerOverlay.h"

#include <nlohmann/json.hpp>

#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/RecordReader.h"

std::shared_ptr<MapContainerOverlay> MapContainerOverlay::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The hyphenated keys differ from the member names, as in "marine-fx" for marinefx_. They must
    // stay equal to the keys the options are written under, or a saved view would lose that layer
    // when read back.
    static constexpr RecordField<MapContainerOverlay> kFields[] = {
        Reader::field<Kind::Record, &MapContainerOverlay::markers_>("markers"),
        Reader::field<Kind::Object, &MapContainerOverlay::nautical_>("nautical"),
        Reader::field<Kind::Object, &MapContainerOverlay::marinefx_>("marine-fx"),
        Reader::field<Kind::Object, &MapContainerOverlay::sst_>("sst"),
        Reader::field<Kind::Object, &MapContainerOverlay::satellite_>("satellite"),
        Reader::field<Kind::Object, &MapContainerOverlay::radar_>("radar"),
        Reader::field<Kind::Object, &MapContainerOverlay::generalweather_>("general-weather"),
        Reader::field<Kind::Object, &MapContainerOverlay::currents_>("currents"),
        Reader::field<Kind::Object, &MapContainerOverlay::fx_>("fx"),
        Reader::field<Kind::Object, &MapContainerOverlay::onsitereports_>("onsite-reports"),
    };
    auto record = std::make_shared<MapContainerOverlay>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void MapContainerOverlay::setMarkers(std::shared_ptr<MapContainerMarkers> markers) {
    markers_ = std::move(markers);
}

// Null takes the layer out. An empty dictionary still counts as a present layer, so it does not
// switch one off; the same holds for the layer setters below.
void MapContainerOverlay::setNautical(std::shared_ptr<const fnd::Value> nautical) {
    nautical_ = std::move(nautical);
}

void MapContainerOverlay::setMarinefx(std::shared_ptr<const fnd::Value> marinefx) {
    marinefx_ = std::move(marinefx);
}

void MapContainerOverlay::setSst(std::shared_ptr<const fnd::Value> sst) {
    sst_ = std::move(sst);
}

void MapContainerOverlay::setSatellite(std::shared_ptr<const fnd::Value> satellite) {
    satellite_ = std::move(satellite);
}

void MapContainerOverlay::setRadar(std::shared_ptr<const fnd::Value> radar) {
    radar_ = std::move(radar);
}

void MapContainerOverlay::setGeneralweather(std::shared_ptr<const fnd::Value> generalweather) {
    generalweather_ = std::move(generalweather);
}

void MapContainerOverlay::setCurrents(std::shared_ptr<const fnd::Value> currents) {
    currents_ = std::move(currents);
}

void MapContainerOverlay::setFx(std::shared_ptr<const fnd::Value> fx) {
    fx_ = std::move(fx);
}

void MapContainerOverlay::setOnsitereports(std::shared_ptr<const fnd::Value> onsitereports) {
    onsitereports_ = std::move(onsitereports);
}
