#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

class Forecast;
class Status;

// One meteorologists' forecast with its daily and extended parts.
class OperationalForecast {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<OperationalForecast> initWithDictionary(const KRDataRow& dictionary);

    const std::shared_ptr<Forecast>& daily() const { return daily_; }
    void setDaily(std::shared_ptr<Forecast> daily);
    const std::shared_ptr<Forecast>& extended() const { return extended_; }
    void setExtended(std::shared_ptr<Forecast> extended);
    const std::optional<std::string>& data_date() const { return data_date_; }
    void setData_date(std::optional<std::string> data_date);
    const std::optional<std::string>& requested_forecast_type() const { return requested_forecast_type_; }
    void setRequested_forecast_type(std::optional<std::string> requested_forecast_type);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::shared_ptr<Forecast> daily_;
    std::shared_ptr<Forecast> extended_;
    std::optional<std::string> data_date_;
    std::optional<std::string> requested_forecast_type_;
    std::shared_ptr<Status> status_;
};
