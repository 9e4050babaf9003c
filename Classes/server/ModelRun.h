#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

// One run of a forecast model: when it started and which forecast times it covers.
class ModelRun {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<ModelRun> initWithDictionary(const KRDataRow& dictionary);

    const std::optional<std::string>& end_time_local() const { return end_time_local_; }
    void setEnd_time_local(std::optional<std::string> end_time_local);
    const std::optional<std::string>& end_time_utc() const { return end_time_utc_; }
    void setEnd_time_utc(std::optional<std::string> end_time_utc);
    std::int32_t model_run_id() const { return model_run_id_; }
    void setModel_run_id(std::int32_t model_run_id) { model_run_id_ = model_run_id; }
    const std::optional<std::string>& model_run_name() const { return model_run_name_; }
    void setModel_run_name(std::optional<std::string> model_run_name);
    const std::optional<std::string>& model_run_time_utc() const { return model_run_time_utc_; }
    void setModel_run_time_utc(std::optional<std::string> model_run_time_utc);
    const std::optional<std::string>& start_time_local() const { return start_time_local_; }
    void setStart_time_local(std::optional<std::string> start_time_local);
    const std::optional<std::string>& start_time_utc() const { return start_time_utc_; }
    void setStart_time_utc(std::optional<std::string> start_time_utc);
    float time_step() const { return time_step_; }
    void setTime_step(float time_step) { time_step_ = time_step; }

private:
    std::optional<std::string> end_time_local_;
    std::optional<std::string> end_time_utc_;
    std::int32_t model_run_id_ = 0;
    std::optional<std::string> model_run_name_;
    std::optional<std::string> model_run_time_utc_;
    std::optional<std::string> start_time_local_;
    std::optional<std::string> start_time_utc_;
    float time_step_ = 0.0f;
};
