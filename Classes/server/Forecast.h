/*
 * Holds one forecast as plain values: identifiers, a box of latitudes and longitudes, and texts
 * for the season, the time zone and the forecast itself. initWithDictionary() fills a record from
 * a server row, and the accessors then read or replace one field at a time. No setter checks its
 * value or touches a second field, and nothing here locks, so holders of the same shared record
 * must agree on who changes it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

// One meteorologists' forecast, or one part of it, with its region and season.
class Forecast {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Forecast> initWithDictionary(const KRDataRow& dictionary);

    // 0 is also the initial value, so a record without an id cannot be told from one whose id is
    // 0.
    std::int32_t forecast_id() const { return forecast_id_; }
    void setForecast_id(std::int32_t forecast_id) { forecast_id_ = forecast_id; }
    // Returns a reference into the record: it lasts as long as the record does and shows later
    // changes by the setter. Copy the text to keep it longer. The other text getters work alike.
    const std::optional<std::string>& forecast_name() const { return forecast_name_; }
    void setForecast_name(std::optional<std::string> forecast_name);
    // The four bounds are stored as given; that a minimum lies below its maximum is not checked
    // here.
    float lat_max() const { return lat_max_; }
    void setLat_max(float lat_max) { lat_max_ = lat_max; }
    float lat_min() const { return lat_min_; }
    void setLat_min(float lat_min) { lat_min_ = lat_min; }
    float lon_max() const { return lon_max_; }
    void setLon_max(float lon_max) { lon_max_ = lon_max; }
    float lon_min() const { return lon_min_; }
    void setLon_min(float lon_min) { lon_min_ = lon_min; }
    const std::optional<std::string>& season_start() const { return season_start_; }
    void setSeason_start(std::optional<std::string> season_start);
    const std::optional<std::string>& season_end() const { return season_end_; }
    void setSeason_end(std::optional<std::string> season_end);
    // A text of its own beside season_start(), read from a separate key; either can be present
    // without the other.
    const std::optional<std::string>& season_start_formatted() const { return season_start_formatted_; }
    void setSeason_start_formatted(std::optional<std::string> season_start_formatted);
    const std::optional<std::string>& season_end_formatted() const { return season_end_formatted_; }
    void setSeason_end_formatted(std::optional<std::string> season_end_formatted);
    const std::optional<std::string>& season_status() const { return season_status_; }
    void setSeason_status(std::optional<std::string> season_status);
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> type);
    // 0 when the row names no linked forecast, as the field starts at 0.
    std::int32_t linked_extended_forecast_id() const { return linked_extended_forecast_id_; }
    void setLinked_extended_forecast_id(std::int32_t linked_extended_forecast_id) {
        linked_extended_forecast_id_ = linked_extended_forecast_id;
    }
    const std::optional<std::string>& next_update_time_local_formatted() const {
        return next_update_time_local_formatted_;
    }
    void setNext_update_time_local_formatted(std::optional<std::string> next_update_time_local_formatted);
    const std::optional<std::string>& special_update() const { return special_update_; }
    void setSpecial_update(std::optional<std::string> special_update);
    const std::optional<std::string>& tz_name() const { return tz_name_; }
    void setTz_name(std::optional<std::string> tz_name);
    const std::optional<std::string>& tz_name_short() const { return tz_name_short_; }
    void setTz_name_short(std::optional<std::string> tz_name_short);
    const std::optional<std::string>& forecast() const { return forecast_; }
    void setForecast(std::optional<std::string> forecast);

private:
    // Numbers start at 0 rather than being optional, so they have a defined value even when the
    // row lacks them.
    std::int32_t forecast_id_ = 0;
    // An absent text is std::nullopt, which stays distinct from a text that is present but empty.
    std::optional<std::string> forecast_name_;
    // Single precision: near 120 degrees neighbouring float values lie about 0.000008 degrees
    // apart, so compare bounds with doubles by range and not for equality.
    float lat_max_ = 0.0f;
    float lat_min_ = 0.0f;
    float lon_max_ = 0.0f;
    float lon_min_ = 0.0f;
    std::optional<std::string> season_start_;
    std::optional<std::string> season_end_;
    std::optional<std::string> season_start_formatted_;
    std::optional<std::string> season_end_formatted_;
    std::optional<std::string> season_status_;
    std::optional<std::string> type_;
    std::int32_t linked_extended_forecast_id_ = 0;
    std::optional<std::string> next_update_time_local_formatted_;
    std::optional<std::string> special_update_;
    std::optional<std::string> tz_name_;
    std::optional<std::string> tz_name_short_;
    std::optional<std::string> forecast_;
};
