/*
 * Turns one row of a server reply into a Forecast record. A table pairs each key with the member
 * that takes its value, and RecordReader walks that table to fill a newly made record. The setters
 * below replace single text fields afterwards; the numeric ones are inline in the header.
 */
#include "Classes/server/Forecast.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<Forecast> Forecast::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // Each entry binds a key, a value kind and a member pointer at compile time, so a new field
    // needs a member in the class and a line here. The table sits inside the member function
    // because the members it points to are private. The key is plain text that the compiler cannot
    // check against the member: a misspelt one still builds.
    static constexpr RecordField<Forecast> kFields[] = {
        Reader::field<Kind::Int, &Forecast::forecast_id_>("forecast_id"),
        Reader::field<Kind::Text, &Forecast::forecast_name_>("forecast_name"),
        Reader::field<Kind::Float, &Forecast::lat_max_>("lat_max"),
        Reader::field<Kind::Float, &Forecast::lat_min_>("lat_min"),
        Reader::field<Kind::Float, &Forecast::lon_max_>("lon_max"),
        Reader::field<Kind::Float, &Forecast::lon_min_>("lon_min"),
        Reader::field<Kind::Text, &Forecast::season_start_>("season_start"),
        Reader::field<Kind::Text, &Forecast::season_end_>("season_end"),
        Reader::field<Kind::Text, &Forecast::season_start_formatted_>("season_start_formatted"),
        Reader::field<Kind::Text, &Forecast::season_end_formatted_>("season_end_formatted"),
        Reader::field<Kind::Text, &Forecast::season_status_>("season_status"),
        Reader::field<Kind::Text, &Forecast::type_>("type"),
        Reader::field<Kind::Int, &Forecast::linked_extended_forecast_id_>("linked_extended_forecast_id"),
        Reader::field<Kind::Text, &Forecast::next_update_time_local_formatted_>(
            "next_update_time_local_formatted"),
        Reader::field<Kind::Text, &Forecast::special_update_>("special_update"),
        Reader::field<Kind::Text, &Forecast::tz_name_>("tz_name"),
        Reader::field<Kind::Text, &Forecast::tz_name_short_>("tz_name_short"),
        Reader::field<Kind::Text, &Forecast::forecast_>("forecast"),
    };
    // The record starts with the header's initial values, 0 for numbers and no text, so a field
    // the reader leaves alone keeps those.
    auto record = std::make_shared<Forecast>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

// Like the other text setters here, takes its argument by value and moves it in: a caller passing
// a temporary pays for no copy, and std::nullopt clears the field.
void Forecast::setForecast_name(std::optional<std::string> forecast_name) {
    forecast_name_ = std::move(forecast_name);
}

void Forecast::setSeason_start(std::optional<std::string> season_start) {
    season_start_ = std::move(season_start);
}

void Forecast::setSeason_end(std::optional<std::string> season_end) {
    season_end_ = std::move(season_end);
}

// Sets the formatted text alone; season_start_ is not derived from it nor updated with it, so a
// caller changing one sets the other too.
void Forecast::setSeason_start_formatted(std::optional<std::string> season_start_formatted) {
    season_start_formatted_ = std::move(season_start_formatted);
}

void Forecast::setSeason_end_formatted(std::optional<std::string> season_end_formatted) {
    season_end_formatted_ = std::move(season_end_formatted);
}

void Forecast::setSeason_status(std::optional<std::string> season_status) {
    season_status_ = std::move(season_status);
}

void Forecast::setType(std::optional<std::string> type) {
    type_ = std::move(type);
}

void Forecast::setNext_update_time_local_formatted(
    std::optional<std::string> next_update_time_local_formatted) {
    next_update_time_local_formatted_ = std::move(next_update_time_local_formatted);
}

void Forecast::setSpecial_update(std::optional<std::string> special_update) {
    special_update_ = std::move(special_update);
}

void Forecast::setTz_name(std::optional<std::string> tz_name) {
    tz_name_ = std::move(tz_name);
}

void Forecast::setTz_name_short(std::optional<std::string> tz_name_short) {
    tz_name_short_ = std::move(tz_name_short);
}

// Replaces the forecast's text and leaves next_update_time_local_formatted_ and the other fields
// as they were.
void Forecast::setForecast(std::optional<std::string> forecast) {
    forecast_ = std::move(forecast);
}
