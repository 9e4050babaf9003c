/*
 * Holds the values of one station row as plain data: numbers, flags, optional texts and a shared
 * status. Spot::initWithDictionary fills them from a row, and the accessors then read or replace
 * them one at a time. No setter checks its value or updates a related member, so code that changes
 * one of a pair must change the other itself. There is no locking, so a Spot that threads share
 * needs guarding from outside once one of them writes.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// The declaration is enough here because the header only stores and passes shared pointers; code
// that looks inside a status must include Status.h.
class Status;

// One spot of a spot-set reply, read from a row of the columnar spot table.
// Nothing is required and nothing is converted: a JSON null in a numeric
// column keeps its null mark, which the spot cells test to tell a missing
// reading from a real one.
class Spot {
public:
    // A row as a dictionary from column name to value (or a row of the table itself).
    static std::shared_ptr<Spot> initWithDictionary(const KRDataRow& dictionary);

    std::int64_t spot_id() const { return spot_id_; }
    void setSpot_id(std::int64_t spot_id) { spot_id_ = spot_id; }
    // The text getters return a reference to the member, so it must not be kept beyond the Spot's
    // life, and a later call of the matching setter changes what it shows. Check for a value
    // before dereferencing, since the text may be absent.
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    double distance() const { return distance_; }
    void setDistance(double distance) { distance_ = distance; }
    // Zero is a valid latitude and longitude, so the zeros of a fresh Spot cannot be told from a
    // real position.
    double lat() const { return lat_; }
    void setLat(double lat) { lat_ = lat; }
    double lon() const { return lon_; }
    void setLon(double lon) { lon_ = lon; }
    std::int64_t provider() const { return provider_; }
    void setProvider(std::int64_t provider) { provider_ = provider; }
    std::int64_t region_id() const { return region_id_; }
    void setRegion_id(std::int64_t region_id) { region_id_ = region_id; }
    // A flag has no third state: unlike the texts, it cannot show that a value was absent.
    bool is_favorite() const { return is_favorite_; }
    void setIs_favorite(bool is_favorite) { is_favorite_ = is_favorite; }
    // The two alert flags are stored independently; setting one leaves the other as it was.
    bool wind_alert_exists() const { return wind_alert_exists_; }
    void setWind_alert_exists(bool wind_alert_exists) { wind_alert_exists_ = wind_alert_exists; }
    bool wind_alert_active() const { return wind_alert_active_; }
    void setWind_alert_active(bool wind_alert_active) { wind_alert_active_ = wind_alert_active; }
    // Kept as text and not parsed here, so a caller that compares times has to interpret it first.
    const std::optional<std::string>& timestamp() const { return timestamp_; }
    void setTimestamp(std::optional<std::string> timestamp);
    // Test a reading for the null mark before calculating with it or formatting it, because the
    // getters return the mark like any other number.
    double avg() const { return avg_; }
    void setAvg(double avg) { avg_ = avg; }
    double lull() const { return lull_; }
    void setLull(double lull) { lull_ = lull; }
    double gust() const { return gust_; }
    void setGust(double gust) { gust_ = gust; }
    // The number and the text of the direction are separate columns and neither is derived from
    // the other: after setDir, dir_text still holds the old text.
    std::int64_t dir() const { return dir_; }
    void setDir(std::int64_t dir) { dir_ = dir; }
    const std::optional<std::string>& dir_text() const { return dir_text_; }
    void setDir_text(std::optional<std::string> dir_text);
    double atemp() const { return atemp_; }
    void setAtemp(double atemp) { atemp_ = atemp; }
    double wtemp() const { return wtemp_; }
    void setWtemp(double wtemp) { wtemp_ = wtemp; }
    // Null in a fresh Spot, and also when Status finds no status in the row, so check it before
    // use.
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);
    const std::optional<std::string>& spot_message() const { return spot_message_; }
    void setSpot_message(std::optional<std::string> spot_message);
    const std::optional<std::string>& source_message() const { return source_message_; }
    void setSource_message(std::optional<std::string> source_message);
    double rank() const { return rank_; }
    void setRank(double rank) { rank_ = rank; }
    // Only stored here; setting it does not reorder any list that holds the Spot.
    std::int64_t fav_sort_order() const { return fav_sort_order_; }
    void setFav_sort_order(std::int64_t fav_sort_order) { fav_sort_order_ = fav_sort_order; }
    double wave_height() const { return wave_height_; }
    void setWave_height(double wave_height) { wave_height_ = wave_height; }
    double wave_period() const { return wave_period_; }
    void setWave_period(double wave_period) { wave_period_ = wave_period; }
    const std::optional<std::string>& current_time_local() const { return current_time_local_; }
    void setCurrent_time_local(std::optional<std::string> current_time_local);
    double pres() const { return pres_; }
    void setPres(double pres) { pres_ = pres; }
    const std::optional<std::string>& timezone() const { return timezone_; }
    void setTimezone(std::optional<std::string> timezone);
    // Independent of spot_id: setting either leaves the other unchanged.
    std::int64_t fav_spot_id() const { return fav_spot_id_; }
    void setFav_spot_id(std::int64_t fav_spot_id) { fav_spot_id_ = fav_spot_id; }
    const std::optional<std::string>& wind_desc() const { return wind_desc_; }
    void setWind_desc(std::optional<std::string> wind_desc);

private:
    // The initialisers matter for a Spot declared as a plain local variable, whose numbers and
    // flags would otherwise be indeterminate. Spot.cpp names these members in its field table, so
    // a change of type here needs a matching kind there.
    std::int64_t spot_id_ = 0;
    std::optional<std::string> name_;
    std::int64_t type_ = 0;
    double distance_ = 0.0;
    double lat_ = 0.0;
    double lon_ = 0.0;
    std::int64_t provider_ = 0;
    std::int64_t region_id_ = 0;
    bool is_favorite_ = false;
    bool wind_alert_exists_ = false;
    bool wind_alert_active_ = false;
    std::optional<std::string> timestamp_;
    // Zero is not the null mark: a Spot built by hand shows zero readings until its setters are
    // called, not missing ones.
    double avg_ = 0.0;
    double lull_ = 0.0;
    double gust_ = 0.0;
    std::int64_t dir_ = 0;
    std::optional<std::string> dir_text_;
    double atemp_ = 0.0;
    double wtemp_ = 0.0;
    std::shared_ptr<Status> status_;
    std::optional<std::string> spot_message_;
    std::optional<std::string> source_message_;
    double rank_ = 0.0;
    std::int64_t fav_sort_order_ = 0;
    double wave_height_ = 0.0;
    double wave_period_ = 0.0;
    std::optional<std::string> current_time_local_;
    double pres_ = 0.0;
    std::optional<std::string> timezone_;
    std::int64_t fav_spot_id_ = 0;
    std::optional<std::string> wind_desc_;
    // Kept from the reply; nothing reads it.
    std::shared_ptr<const fnd::Value> favorite_lists_;
};
