#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

// Fetches one meteorologists' forecast: its published id and the season
// status of its daily and extended parts; the forecast page builds its page
// from the reply's raw text (responseString()). The page creates it with
// initWithToken, sets the delegate and the id and queues it itself.
class KRAPIGetOperationalForecast : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIGetOperationalForecast> initWithToken();

    // Sets the address of a method of the forecast service and runs the
    // transfer.
    void setURLForModelServiceMethod(std::string_view method, fnd::Value& parameters);
    // Console lines only.
    void readForecast();

    const std::optional<std::int64_t>& forecastID() const { return forecastID_; }
    void setForecastID(std::optional<std::int64_t> id) { forecastID_ = id; }
    // The "published_forecast_id" of the last daily part; none when it had none.
    const std::optional<std::int64_t>& publishedForecastID() const { return publishedForecastID_; }
    void setPublishedForecastID(std::optional<std::int64_t> id) { publishedForecastID_ = id; }
    // The season status texts ("active" in season), daily parts first, then
    // the extended parts; a part without a status gives "(null)". A reply
    // appends to the list the request already has.
    const std::optional<std::vector<std::string>>& forecastsArray() const { return forecastsArray_; }
    void setForecastsArray(std::optional<std::vector<std::string>> statuses) {
        forecastsArray_ = std::move(statuses);
    }
    // Kept for the caller; the request never reads it.
    const std::optional<std::int64_t>& forecastStatus() const { return forecastStatus_; }
    void setForecastStatus(std::optional<std::int64_t> status) { forecastStatus_ = status; }

protected:
    void main() override;
    void requestFinished() override;

private:
    void readForecastParts();

    std::optional<std::int64_t> forecastID_;
    std::optional<std::int64_t> publishedForecastID_;
    std::optional<std::vector<std::string>> forecastsArray_;
    std::optional<std::int64_t> forecastStatus_;
};
