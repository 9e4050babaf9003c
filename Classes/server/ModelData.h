/*
 * Holds the values of one forecast step in fields with getters and setters, plus one derived
 * value, modelTime(), worked out from the UTC time text. Numbers start at 0 and carry no mark of
 * having been read, whereas texts are optional and can show that they are absent. The setters
 * neither check a value nor adjust a related field, so wind_dir and wind_dir_txt, for example,
 * must be changed together by the caller. There is no locking, so a step shared between threads
 * needs it from outside while one of them writes.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

// One forecast time step of a model at a point, in the units the request asked for.
class ModelData {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<ModelData> initWithDictionary(const KRDataRow& dictionary);

    // The step's time (seconds since 1970) from model_time_utc written as
    // "yyyy-MM-dd HH:mm:ssZZZ"; none when the text does not match.
    std::optional<double> modelTime() const;

    float cloud_cover() const { return cloud_cover_; }
    void setCloud_cover(float cloud_cover) { cloud_cover_ = cloud_cover; }
    // A float holds about seven significant digits. For longitudes from 128 to 180 degrees
    // neighbouring values lie about 0.000015 degrees apart, under 2 m on the ground, so compare
    // positions with a tolerance and not with ==.
    float lat() const { return lat_; }
    void setLat(float lat) { lat_ = lat; }
    float lon() const { return lon_; }
    void setLon(float lon) { lon_ = lon; }
    float max_wind_speed() const { return max_wind_speed_; }
    void setMax_wind_speed(float max_wind_speed) { max_wind_speed_ = max_wind_speed; }
    float max_wind_speed_distance() const { return max_wind_speed_distance_; }
    void setMax_wind_speed_distance(float max_wind_speed_distance) {
        max_wind_speed_distance_ = max_wind_speed_distance;
    }
    // Model and ModelRun keep their ids in 32 bits. Comparing one with this value widens it
    // without loss, but passing this value to their setters would narrow anything above
    // 2147483647.
    std::int64_t model_id() const { return model_id_; }
    void setModel_id(std::int64_t model_id) { model_id_ = model_id; }
    std::int64_t model_run_id() const { return model_run_id_; }
    void setModel_run_id(std::int64_t model_run_id) { model_run_id_ = model_run_id; }
    // Gives a reference to the field and not a copy: it is valid while the record lives and shows
    // the new value after a set. Check that it holds a text before dereferencing it.
    const std::optional<std::string>& model_run_name() const { return model_run_name_; }
    void setModel_run_name(std::optional<std::string> model_run_name);
    const std::optional<std::string>& model_run_time_utc() const { return model_run_time_utc_; }
    void setModel_run_time_utc(std::optional<std::string> model_run_time_utc);
    const std::optional<std::string>& model_time_local() const { return model_time_local_; }
    void setModel_time_local(std::optional<std::string> model_time_local);
    // The source of modelTime(); model_time_local plays no part in that result.
    const std::optional<std::string>& model_time_utc() const { return model_time_utc_; }
    void setModel_time_utc(std::optional<std::string> model_time_utc);
    const std::optional<std::string>& precip_type() const { return precip_type_; }
    void setPrecip_type(std::optional<std::string> precip_type);
    float pres() const { return pres_; }
    void setPres(float pres) { pres_ = pres; }
    float relative_humidity() const { return relative_humidity_; }
    void setRelative_humidity(float relative_humidity) { relative_humidity_ = relative_humidity; }
    float prob_precip() const { return prob_precip_; }
    void setProb_precip(float prob_precip) { prob_precip_ = prob_precip; }
    float temp() const { return temp_; }
    void setTemp(float temp) { temp_ = temp; }
    // A result of 0 may be a real total or just the starting value, and the record cannot tell
    // which.
    float total_precip() const { return total_precip_; }
    void setTotal_precip(float total_precip) { total_precip_ = total_precip; }
    float vis() const { return vis_; }
    void setVis(float vis) { vis_ = vis; }
    std::int64_t wave_direction() const { return wave_direction_; }
    // Takes a whole number, unlike the float setters around it: a fractional argument such as 12.7
    // would be cut to 12.
    void setWave_direction(std::int64_t wave_direction) { wave_direction_ = wave_direction; }
    float wave_height() const { return wave_height_; }
    void setWave_height(float wave_height) { wave_height_ = wave_height; }
    float wave_period() const { return wave_period_; }
    void setWave_period(float wave_period) { wave_period_ = wave_period; }
    std::int64_t wind_dir() const { return wind_dir_; }
    void setWind_dir(std::int64_t wind_dir) { wind_dir_ = wind_dir; }
    const std::optional<std::string>& wind_dir_txt() const { return wind_dir_txt_; }
    void setWind_dir_txt(std::optional<std::string> wind_dir_txt);
    float wind_speed() const { return wind_speed_; }
    void setWind_speed(float wind_speed) { wind_speed_ = wind_speed; }
    float wind_gust() const { return wind_gust_; }
    void setWind_gust(float wind_gust) { wind_gust_ = wind_gust; }

private:
    // The initializers also cover a record declared as a plain local variable, whose numbers would
    // otherwise be indeterminate.
    float cloud_cover_ = 0.0f;
    float lat_ = 0.0f;
    float lon_ = 0.0f;
    float max_wind_speed_ = 0.0f;
    float max_wind_speed_distance_ = 0.0f;
    std::int64_t model_id_ = 0;
    std::int64_t model_run_id_ = 0;
    // An unset text is nullopt, which is distinct from a text that is present but empty.
    std::optional<std::string> model_run_name_;
    std::optional<std::string> model_run_time_utc_;
    std::optional<std::string> model_time_local_;
    std::optional<std::string> model_time_utc_;
    std::optional<std::string> precip_type_;
    float pres_ = 0.0f;
    float relative_humidity_ = 0.0f;
    float prob_precip_ = 0.0f;
    float temp_ = 0.0f;
    float total_precip_ = 0.0f;
    float vis_ = 0.0f;
    std::int64_t wave_direction_ = 0;
    float wave_height_ = 0.0f;
    float wave_period_ = 0.0f;
    std::int64_t wind_dir_ = 0;
    std::optional<std::string> wind_dir_txt_;
    float wind_speed_ = 0.0f;
    float wind_gust_ = 0.0f;
};
