/*
 * Declares the record that groups a model's time steps with the units and the strongest wind that
 * apply to them. Steps and status are held by shared pointer, so copying the record copies the
 * pointers, and a change to a step shows in both copies. Getters for texts, list and status give
 * references to the fields, so one kept across a set call shows the new value.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"

// Declaring these names is enough here because the members are pointers. Code that looks inside a
// step or the status must include the header of that type itself.
class ModelData;
class Status;

// The forecast of one model at one point: its time steps in the units the
// request asked for, and the strongest wind among them.
class ModelDataSet {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<ModelDataSet> initWithDictionary(const KRDataRow& dictionary);

    const std::optional<std::string>& model_name() const { return model_name_; }
    void setModel_name(std::optional<std::string> model_name);
    // The steps carry no unit of their own, so pass this on along with any wind number taken out
    // of them.
    const std::optional<std::string>& units_wind() const { return units_wind_; }
    void setUnits_wind(std::optional<std::string> units_wind);
    const std::optional<std::string>& units_temp() const { return units_temp_; }
    void setUnits_temp(std::optional<std::string> units_temp);
    const std::optional<std::string>& units_distance() const { return units_distance_; }
    void setUnits_distance(std::optional<std::string> units_distance);
    // The list is const but its steps are not, so a caller can alter a step through it. Iterators
    // and element references into the list do not survive setModel_data().
    const std::vector<std::shared_ptr<ModelData>>& model_data() const { return model_data_; }
    void setModel_data(std::vector<std::shared_ptr<ModelData>> model_data);
    // May be null, as it is in a record read from anything but a dictionary, so check it before
    // use.
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);
    // 0 is also the starting value, so it does not prove that the forecast is calm.
    float max_wind() const { return max_wind_; }
    void setMax_wind(float max_wind) { max_wind_ = max_wind; }
    const std::optional<std::string>& max_wind_dir_txt() const { return max_wind_dir_txt_; }
    void setMax_wind_dir_txt(std::optional<std::string> max_wind_dir_txt);
    const std::optional<std::string>& max_wind_time_local() const { return max_wind_time_local_; }
    void setMax_wind_time_local(std::optional<std::string> max_wind_time_local);
    const std::optional<std::string>& model_color() const { return model_color_; }
    void setModel_color(std::optional<std::string> model_color);
    const std::optional<std::string>& timezone_name() const { return timezone_name_; }
    void setTimezone_name(std::optional<std::string> timezone_name);
    const std::optional<std::string>& local_timezone_short() const { return local_timezone_short_; }
    void setLocal_timezone_short(std::optional<std::string> local_timezone_short);

private:
    std::optional<std::string> model_name_;
    std::optional<std::string> units_wind_;
    std::optional<std::string> units_temp_;
    std::optional<std::string> units_distance_;
    std::vector<std::shared_ptr<ModelData>> model_data_;
    std::shared_ptr<Status> status_;
    float max_wind_ = 0.0f;
    std::optional<std::string> max_wind_dir_txt_;
    std::optional<std::string> max_wind_time_local_;
    std::optional<std::string> model_color_;
    std::optional<std::string> timezone_name_;
    std::optional<std::string> local_timezone_short_;
};
