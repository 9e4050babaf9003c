#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRModelData;

// Fetches one forecast model's time steps for a spot, a user's favourite
// spot or a position. Screens create it with initWithToken, set the
// delegate and the fields and queue it themselves.
class KRAPIGetModelDataBySpot : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIGetModelDataBySpot> initWithToken();

    // Sets the address of a method of the model service and runs the transfer.
    void setURLForModelServiceMethod(std::string_view method, fnd::Value& parameters);

    // When not empty, it decides the request.
    const std::optional<std::string>& spotId() const { return spotId_; }
    void setSpotId(std::optional<std::string> id) { spotId_ = std::move(id); }
    // Used when the spot id is empty and this is not 0.
    std::uint64_t favSpotId() const { return favSpotId_; }
    void setFavSpotId(std::uint64_t id) { favSpotId_ = id; }
    const std::optional<std::string>& modelId() const { return modelId_; }
    void setModelId(std::optional<std::string> id) { modelId_ = std::move(id); }
    // Used when neither id is given.
    const std::optional<std::string>& lat() const { return lat_; }
    void setLat(std::optional<std::string> latitude) { lat_ = std::move(latitude); }
    const std::optional<std::string>& lon() const { return lon_; }
    void setLon(std::optional<std::string> longitude) { lon_ = std::move(longitude); }
    // None until a reply with status 0 was read; then the steps in the
    // reply's order, without the steps that could not be read.
    const std::optional<std::vector<std::shared_ptr<KRModelData>>>& modelDataArray() const {
        return modelDataArray_;
    }
    void setModelDataArray(std::optional<std::vector<std::shared_ptr<KRModelData>>> steps) {
        modelDataArray_ = std::move(steps);
    }
    // The server's answer that it does not serve the model at the place:
    // it has no data of that model there, or no such model at all. Any
    // other failure (an internal error, an expired session, an unreadable
    // reply) says nothing about the model, and asking again may bring its
    // steps.
    bool isModelNotServed();
    static constexpr std::int64_t kStatusNotFound = 11;

protected:
    void main() override;
    void requestFinished() override;

private:
    void readModelData();

    std::optional<std::string> spotId_;
    std::uint64_t favSpotId_ = 0;
    std::optional<std::string> modelId_;
    std::optional<std::string> lat_;
    std::optional<std::string> lon_;
    std::optional<std::vector<std::shared_ptr<KRModelData>>> modelDataArray_;
};
