/*
 * Carries one stored row as a set of independent optional fields, with report_ and obs_ values
 * side by side so that one type serves both kinds of row. The setters neither check nor convert,
 * and none touches a second field, so they can be called in any order. The getters return a
 * reference to the optional itself, so a reader has to test for a value before using it. Once
 * filled, the record can be exported as a map of its set fields.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// One row of the observation store as read back: an onsite report or a
// wind-meter sample set. Every field is unset until filled; the store fills
// every column's field, a NULL number as 0 and a NULL text as none.
class SensorObservationSummary {
public:
    // The record comes back in a shared pointer, so it lives as long as some holder keeps that
    // pointer.
    static std::shared_ptr<SensorObservationSummary> init();

    // The row id.
    const std::optional<std::int64_t>& internal_id() const { return internal_id_; }
    // Passing std::nullopt unsets the field again; the same holds for the other setters, since
    // each one simply replaces the whole optional.
    void setInternal_id(std::optional<std::int64_t> value) { internal_id_ = value; }
    // Report wind in m/s: average, gust and direction in degrees.
    const std::optional<float>& report_avg() const { return report_avg_; }
    // Stored as given: a value in another unit must be converted to m/s before the call, because
    // nothing here records or checks the unit.
    void setReport_avg(std::optional<float> value) { report_avg_ = value; }
    const std::optional<float>& report_gust() const { return report_gust_; }
    void setReport_gust(std::optional<float> value) { report_gust_ = value; }
    const std::optional<float>& report_direction() const { return report_direction_; }
    // No wrapping into a range takes place, so 370 stays 370 and is not turned into 10.
    void setReport_direction(std::optional<float> value) { report_direction_ = value; }
    // Sample set wind in m/s: mean, highest, lowest, directions in degrees.
    const std::optional<float>& obs_avg() const { return obs_avg_; }
    void setObs_avg(std::optional<float> value) { obs_avg_ = value; }
    const std::optional<float>& obs_gust() const { return obs_gust_; }
    void setObs_gust(std::optional<float> value) { obs_gust_ = value; }
    const std::optional<float>& obs_lull() const { return obs_lull_; }
    void setObs_lull(std::optional<float> value) { obs_lull_ = value; }
    const std::optional<float>& obs_direction_true() const { return obs_direction_true_; }
    // True and magnetic direction are two separate fields; setting one does not work out the
    // other, so a caller that has both must set both.
    void setObs_direction_true(std::optional<float> value) { obs_direction_true_ = value; }
    const std::optional<float>& obs_direction_magnetic() const { return obs_direction_magnetic_; }
    void setObs_direction_magnetic(std::optional<float> value) { obs_direction_magnetic_ = value; }
    const std::optional<std::string>& timestamp() const { return timestamp_; }
    // Text arguments are taken by value and moved into the field, so a caller that passes a
    // temporary or a moved string avoids a copy.
    void setTimestamp(std::optional<std::string> value) { timestamp_ = std::move(value); }
    const std::optional<std::string>& timezone() const { return timezone_; }
    void setTimezone(std::optional<std::string> value) { timezone_ = std::move(value); }
    // Sample set: number of entries.
    const std::optional<float>& period() const { return period_; }
    // A count kept as a float is exact up to 16777216 (2 to the 24th), far beyond a sample set of
    // ordinary length.
    void setPeriod(std::optional<float> value) { period_ = value; }
    const std::optional<float>& latitude() const { return latitude_; }
    // Single precision limits the position: near 120 degrees neighbouring floats are about
    // 0.0000076 degrees apart, which is under a metre on the ground.
    void setLatitude(std::optional<float> value) { latitude_ = value; }
    const std::optional<float>& longitude() const { return longitude_; }
    void setLongitude(std::optional<float> value) { longitude_ = value; }
    // Never filled by the store.
    const std::optional<std::string>& activity() const { return activity_; }
    void setActivity(std::optional<std::string> value) { activity_ = std::move(value); }
    const std::optional<std::string>& mobile_obs_id() const { return mobile_obs_id_; }
    void setMobile_obs_id(std::optional<std::string> value) { mobile_obs_id_ = std::move(value); }
    const std::optional<std::string>& user_notes() const { return user_notes_; }
    void setUser_notes(std::optional<std::string> value) { user_notes_ = std::move(value); }
    // The server's id of the uploaded report.
    const std::optional<std::int64_t>& report_id() const { return report_id_; }
    // Not the same number as internal_id, which names the local row. As a NULL column is read back
    // as 0, a 0 here does not prove that the server gave an id.
    void setReport_id(std::optional<std::int64_t> value) { report_id_ = value; }
    // Sample set: its archive file in Documents.
    const std::optional<std::string>& filename() const { return filename_; }
    void setFilename(std::optional<std::string> value) { filename_ = std::move(value); }
    const std::optional<std::int64_t>& is_private() const { return is_private_; }
    // A flag held as a number inside an optional: testing the optional itself is true even for a
    // stored 0, so compare the contained value instead.
    void setIs_private(std::optional<std::int64_t> value) { is_private_ = value; }
    const std::optional<std::int64_t>& obs_is_transmitted() const { return obs_is_transmitted_; }
    // Kept apart from report_is_transmitted, so the sample set and the report can each have their
    // own upload state.
    void setObs_is_transmitted(std::optional<std::int64_t> value) { obs_is_transmitted_ = value; }
    const std::optional<std::int64_t>& report_is_transmitted() const { return report_is_transmitted_; }
    void setReport_is_transmitted(std::optional<std::int64_t> value) { report_is_transmitted_ = value; }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> value) { url_ = std::move(value); }
    const std::optional<std::string>& narrative() const { return narrative_; }
    void setNarrative(std::optional<std::string> value) { narrative_ = std::move(value); }
    // Whole degrees Fahrenheit, as the composer hands it over.
    const std::optional<float>& report_air_temp() const { return report_air_temp_; }
    // The unit differs from a Celsius reading by scale and offset: 68 here means 20 degrees
    // Celsius.
    void setReport_air_temp(std::optional<float> value) { report_air_temp_ = value; }
    const std::optional<std::string>& report_sky() const { return report_sky_; }
    void setReport_sky(std::optional<std::string> value) { report_sky_ = std::move(value); }

    // Field name to value for every set field.
    fnd::Value objectAsDictionary() const;
    std::string jsonString() const;
    std::string prettyJsonString() const;

private:
    // Self is deduced from the argument, so one walk can serve a const record as well as a mutable
    // one. The template has no body in this header, so code that instantiates it must be able to
    // see the definition.
    template <typename Self, typename Visit> static void forEachField(Self& self, Visit&& visit);

    // This field and those below start without a value, so a new record is distinguishable from
    // one whose numbers were read as 0.
    std::optional<std::int64_t> internal_id_;
    std::optional<float> report_avg_;
    std::optional<float> report_gust_;
    std::optional<float> report_direction_;
    std::optional<float> obs_avg_;
    std::optional<float> obs_gust_;
    std::optional<float> obs_lull_;
    std::optional<float> obs_direction_true_;
    std::optional<float> obs_direction_magnetic_;
    std::optional<std::string> timestamp_;
    std::optional<std::string> timezone_;
    std::optional<float> period_;
    std::optional<float> latitude_;
    std::optional<float> longitude_;
    std::optional<std::string> activity_;
    std::optional<std::string> mobile_obs_id_;
    std::optional<std::string> user_notes_;
    std::optional<std::int64_t> report_id_;
    std::optional<std::string> filename_;
    std::optional<std::int64_t> is_private_;
    std::optional<std::int64_t> obs_is_transmitted_;
    std::optional<std::int64_t> report_is_transmitted_;
    std::optional<std::string> url_;
    std::optional<std::string> narrative_;
    std::optional<float> report_air_temp_;
    std::optional<std::string> report_sky_;
};
