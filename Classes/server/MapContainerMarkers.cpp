/*
 * Fills a record of two marker lists from a dictionary, by way of a table that RecordReader works
 * through, and lets each list be replaced as a whole.
 */
#include "Classes/server/MapContainerMarkers.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<MapContainerMarkers> MapContainerMarkers::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // Each entry ties a dictionary key to a member and the kind of value expected; a new field
    // needs an entry here to be read.
    static constexpr RecordField<MapContainerMarkers> kFields[] = {
        Reader::field<Kind::List, &MapContainerMarkers::data_>("data"),
        Reader::field<Kind::List, &MapContainerMarkers::loc_>("loc"),
    };
    auto record = std::make_shared<MapContainerMarkers>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

MapContainerMarkers::MapContainerMarkers() = default;
MapContainerMarkers::~MapContainerMarkers() = default;
// Copies the lists with their values, so changing a copy leaves the original as it was.
MapContainerMarkers::MapContainerMarkers(const MapContainerMarkers&) = default;
MapContainerMarkers& MapContainerMarkers::operator=(const MapContainerMarkers&) = default;

void MapContainerMarkers::setData(std::vector<fnd::Value> data) {
    data_ = std::move(data);
}

void MapContainerMarkers::setLoc(std::vector<fnd::Value> loc) {
    loc_ = std::move(loc);
}
