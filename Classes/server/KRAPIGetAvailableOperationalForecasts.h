#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"
#include "Classes/server/KRApplicationServices.h"

// Lists the meteorologists' forecasts whose region meets a map area. The
// forecast list screen creates it with initWithToken, sets the delegate and
// the bounds and queues it itself.
class KRAPIGetAvailableOperationalForecasts : public KRAPIJSONRequest {
public:
    // The forecast id as text, the forecast's name and its type.
    using ForecastEntry = std::array<std::string, 3>;

    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIGetAvailableOperationalForecasts> initWithToken();

    // Sets the address of a method of the forecast service and runs the
    // transfer.
    void setURLForModelServiceMethod(std::string_view method, fnd::Value& parameters);
    // Console lines only.
    void readForecasts();

    // The area's southern, northern, western and eastern bounds in degrees.
    const std::optional<double>& minLat() const { return minLat_; }
    void setMinLat(std::optional<double> latitude) { minLat_ = latitude; }
    const std::optional<double>& maxLat() const { return maxLat_; }
    void setMaxLat(std::optional<double> latitude) { maxLat_ = latitude; }
    const std::optional<double>& minLon() const { return minLon_; }
    void setMinLon(std::optional<double> longitude) { minLon_ = longitude; }
    const std::optional<double>& maxLon() const { return maxLon_; }
    void setMaxLon(std::optional<double> longitude) { maxLon_ = longitude; }
    // The device's last location fix, sent as the centre; initWithToken
    // takes it on the main thread, where it is kept.
    const std::optional<KRApplicationServices::Coordinate>& center() const { return center_; }
    void setCenter(std::optional<KRApplicationServices::Coordinate> center) { center_ = center; }
    // None until a reply with status 0 was read; then one entry per
    // forecast, in the reply's order.
    std::optional<std::vector<ForecastEntry>> forecastsArray() const;
    void setForecastsArray(std::optional<std::vector<ForecastEntry>> forecasts);

protected:
    void main() override;
    void requestFinished() override;

private:
    void readForecastList();

    std::optional<double> minLat_;
    std::optional<double> maxLat_;
    std::optional<double> minLon_;
    std::optional<double> maxLon_;
    std::optional<KRApplicationServices::Coordinate> center_;
    mutable std::mutex forecastsLock_;
    std::optional<std::vector<ForecastEntry>> forecastsArray_;
};
