#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"

class Forecast;
class Status;

// The meteorologists' forecasts whose regions meet an area.
class Forecasts {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Forecasts> initWithDictionary(const KRDataRow& dictionary);

    const std::optional<std::string>& data_date() const { return data_date_; }
    void setData_date(std::optional<std::string> data_date);
    const std::vector<std::shared_ptr<Forecast>>& forecasts() const { return forecasts_; }
    void setForecasts(std::vector<std::shared_ptr<Forecast>> forecasts);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::optional<std::string> data_date_;
    std::vector<std::shared_ptr<Forecast>> forecasts_;
    std::shared_ptr<Status> status_;
};
