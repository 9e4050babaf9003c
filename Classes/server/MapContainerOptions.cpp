/*
 * Reads a map view's settings from a dictionary and writes them back as JSON. initWithDictionary
 * fills the members through a field table; dictionaryRepresentation builds the output by hand, key
 * by key, and jsonString turns that into text. Since the two directions share no table, a renamed
 * key must be changed in both.
 */
#include "Classes/server/MapContainerOptions.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/RecordReader.h"

std::shared_ptr<MapContainerOptions> MapContainerOptions::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    static constexpr RecordField<MapContainerOptions> kFields[] = {
        Reader::field<Kind::Float, &MapContainerOptions::lat_>("lat"),
        Reader::field<Kind::Float, &MapContainerOptions::lon_>("lon"),
        Reader::field<Kind::Int, &MapContainerOptions::zoom_>("zoom"),
        Reader::field<Kind::Text, &MapContainerOptions::mapBackground_>("mapBackground"),
        Reader::field<Kind::Text, &MapContainerOptions::mapMode_>("mapMode"),
        Reader::field<Kind::Record, &MapContainerOptions::overlays_>("overlays"),
        Reader::field<Kind::Int, &MapContainerOptions::forecastId_>("forecastId"),
    };
    auto record = std::make_shared<MapContainerOptions>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void MapContainerOptions::setMapBackground(std::optional<std::string> mapBackground) {
    mapBackground_ = std::move(mapBackground);
}

void MapContainerOptions::setMapMode(std::optional<std::string> mapMode) {
    mapMode_ = std::move(mapMode);
}

void MapContainerOptions::setOverlays(std::shared_ptr<MapContainerOverlay> overlays) {
    overlays_ = std::move(overlays);
}

namespace {

// A single-precision value written with the fewest digits that read back as
// the same float, so that 37.12346f is stored as 37.12346 and not as the
// double 37.12345886230469.
fnd::Value containerOptionsNumber(float number) {
    // The longest shortest-form float needs far fewer than 32 characters, so to_chars does not run
    // out of room.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    double shortest = number;
    // The digits are parsed as a double on purpose: a direct conversion would carry the float's
    // rounding error into the JSON text.
    std::from_chars(digits, written.ptr, shortest);
    return shortest;
}

void putContainerLayer(fnd::Value& overlays, const char* key,
                       const std::shared_ptr<const fnd::Value>& layer) {
    // A layer that is not set leaves its key out instead of writing a null.
    if (layer) {
        overlays[key] = *layer;
    }
}

} // namespace

fnd::Value MapContainerOptions::dictionaryRepresentation() const {
    fnd::Value overlays = fnd::Value::object();
    if (overlays_) {
        // Markers are written when at least one list has entries, and then both lists are: data
        // [3] with an empty loc gives {"data":[3],"loc":[]}. With both empty the key is left out.
        if (const auto& markers = overlays_->markers();
            markers && (!markers->data().empty() || !markers->loc().empty())) {
            overlays["markers"] = {{"data", markers->data()}, {"loc", markers->loc()}};
        }
        putContainerLayer(overlays, "nautical", overlays_->nautical());
        // Some keys have hyphens that the accessor names lack, so the key cannot be derived from
        // the name.
        putContainerLayer(overlays, "marine-fx", overlays_->marinefx());
        putContainerLayer(overlays, "sst", overlays_->sst());
        putContainerLayer(overlays, "satellite", overlays_->satellite());
        putContainerLayer(overlays, "radar", overlays_->radar());
        putContainerLayer(overlays, "general-weather", overlays_->generalweather());
        putContainerLayer(overlays, "currents", overlays_->currents());
        putContainerLayer(overlays, "fx", overlays_->fx());
        putContainerLayer(overlays, "onsite-reports", overlays_->onsitereports());
    }
    // The JSON library makes an object of this list because each element is a pair that starts
    // with a string; an element of another shape would turn the whole into an array.
    fnd::Value options{
        {"lat", containerOptionsNumber(lat_)}, {"lon", containerOptionsNumber(lon_)}, {"zoom", zoom_}};
    // Background and mode are left out when unset, whereas position and zoom are always written.
    if (mapBackground_) {
        options["mapBackground"] = *mapBackground_;
    }
    if (mapMode_) {
        options["mapMode"] = *mapMode_;
    }
    // Written even when no overlay is set, as an empty object, so the key is present in every
    // result.
    options["overlays"] = std::move(overlays);
    return options;
}

std::string MapContainerOptions::jsonString() const {
    return fnd::toJson(dictionaryRepresentation());
}
