/*
 * Fills a bulletin from a reply dictionary and supplies its out-of-line setters and special
 * members. Reading goes through one constant table that pairs each key with a member and a kind;
 * the record reader applies it to a new object, which is returned shared. Each setter overwrites
 * one field without checking it or adjusting related ones, so the expiry texts and the minute
 * count can drift apart if a caller changes just one.
 */
#include "Classes/server/Bulletin.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<Bulletin> Bulletin::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The kind has to suit the member's type: Text goes with optional strings, Int with the 32-bit
    // count and List with vectors of raw JSON values. A new field needs an entry here, or it keeps
    // its default after reading.
    static constexpr RecordField<Bulletin> kFields[] = {
        Reader::field<Kind::Text, &Bulletin::bulletin_>("bulletin"),
        Reader::field<Kind::Text, &Bulletin::cat_id_>("cat_id"),
        Reader::field<Kind::Text, &Bulletin::current_time_local_>("current_time_local"),
        Reader::field<Kind::Text, &Bulletin::current_time_utc_>("current_time_utc"),
        Reader::field<Kind::Text, &Bulletin::expire_time_local_>("expire_time_local"),
        Reader::field<Kind::Text, &Bulletin::expire_time_utc_>("expire_time_utc"),
        Reader::field<Kind::Text, &Bulletin::issue_time_local_>("issue_time_local"),
        Reader::field<Kind::Text, &Bulletin::issue_time_utc_>("issue_time_utc"),
        Reader::field<Kind::Text, &Bulletin::tz_name_>("tz_name"),
        Reader::field<Kind::Text, &Bulletin::tz_name_short_>("tz_name_short"),
        Reader::field<Kind::Text, &Bulletin::kml_boundary_>("kml_boundary"),
        Reader::field<Kind::Int, &Bulletin::minutes_until_expire_>("minutes_until_expire"),
        Reader::field<Kind::List, &Bulletin::polygon_lat_>("polygon_lat"),
        Reader::field<Kind::List, &Bulletin::polygon_lon_>("polygon_lon"),
    };
    // Starts with no texts, zero minutes and empty polygon lists, so a field the reader does not
    // set keeps that value.
    auto record = std::make_shared<Bulletin>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

// Copying or destroying the polygon vectors needs the full JSON type, which the include above
// supplies; defaulting these in the header would demand it from every includer.
Bulletin::Bulletin() = default;
Bulletin::~Bulletin() = default;
Bulletin::Bulletin(const Bulletin&) = default;
Bulletin& Bulletin::operator=(const Bulletin&) = default;

// The argument is taken by value and moved in, so a caller handing over a temporary avoids a copy,
// and std::nullopt clears the text.
void Bulletin::setBulletin(std::optional<std::string> bulletin) {
    bulletin_ = std::move(bulletin);
}

void Bulletin::setCat_id(std::optional<std::string> cat_id) {
    cat_id_ = std::move(cat_id);
}

void Bulletin::setCurrent_time_local(std::optional<std::string> current_time_local) {
    current_time_local_ = std::move(current_time_local);
}

void Bulletin::setCurrent_time_utc(std::optional<std::string> current_time_utc) {
    current_time_utc_ = std::move(current_time_utc);
}

void Bulletin::setExpire_time_local(std::optional<std::string> expire_time_local) {
    expire_time_local_ = std::move(expire_time_local);
}

void Bulletin::setExpire_time_utc(std::optional<std::string> expire_time_utc) {
    expire_time_utc_ = std::move(expire_time_utc);
}

void Bulletin::setIssue_time_local(std::optional<std::string> issue_time_local) {
    issue_time_local_ = std::move(issue_time_local);
}

void Bulletin::setIssue_time_utc(std::optional<std::string> issue_time_utc) {
    issue_time_utc_ = std::move(issue_time_utc);
}

void Bulletin::setTz_name(std::optional<std::string> tz_name) {
    tz_name_ = std::move(tz_name);
}

void Bulletin::setTz_name_short(std::optional<std::string> tz_name_short) {
    tz_name_short_ = std::move(tz_name_short);
}

void Bulletin::setKml_boundary(std::optional<std::string> kml_boundary) {
    kml_boundary_ = std::move(kml_boundary);
}

// Replaces the whole list and leaves polygon_lon_ alone, so a caller changing the shape has to set
// both.
void Bulletin::setPolygon_lat(std::vector<fnd::Value> polygon_lat) {
    polygon_lat_ = std::move(polygon_lat);
}

void Bulletin::setPolygon_lon(std::vector<fnd::Value> polygon_lon) {
    polygon_lon_ = std::move(polygon_lon);
}
