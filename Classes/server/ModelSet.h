#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"

class Model;
class Status;

// The forecast models available in an area or at a point, with the time zone
// of that place.
class ModelSet {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<ModelSet> initWithDictionary(const KRDataRow& dictionary);

    const std::optional<std::string>& current_time_local() const { return current_time_local_; }
    void setCurrent_time_local(std::optional<std::string> current_time_local);
    const std::optional<std::string>& current_time_utc() const { return current_time_utc_; }
    void setCurrent_time_utc(std::optional<std::string> current_time_utc);
    float lat() const { return lat_; }
    void setLat(float lat) { lat_ = lat; }
    float lon() const { return lon_; }
    void setLon(float lon) { lon_ = lon; }
    const std::optional<std::string>& local_timezone() const { return local_timezone_; }
    void setLocal_timezone(std::optional<std::string> local_timezone);
    const std::optional<std::string>& local_timezone_short() const { return local_timezone_short_; }
    void setLocal_timezone_short(std::optional<std::string> local_timezone_short);
    const std::optional<std::string>& local_utc_offset() const { return local_utc_offset_; }
    void setLocal_utc_offset(std::optional<std::string> local_utc_offset);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);
    const std::vector<std::shared_ptr<Model>>& models() const { return models_; }
    void setModels(std::vector<std::shared_ptr<Model>> models);

private:
    std::optional<std::string> current_time_local_;
    std::optional<std::string> current_time_utc_;
    float lat_ = 0.0f;
    float lon_ = 0.0f;
    std::optional<std::string> local_timezone_;
    std::optional<std::string> local_timezone_short_;
    std::optional<std::string> local_utc_offset_;
    std::shared_ptr<Status> status_;
    std::vector<std::shared_ptr<Model>> models_;
};
