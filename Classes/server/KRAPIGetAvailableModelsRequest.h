#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

// Lists the forecast models the server has for a spot, or for a position
// when no id is given. Screens create it with initWithToken, set the
// delegate, the spot and queue it themselves.
class KRAPIGetAvailableModelsRequest : public KRAPIJSONRequest {
public:
    // The model id as text (a number becomes its decimal text) and the
    // model's name.
    using ModelPair = std::pair<std::string, std::string>;

    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIGetAvailableModelsRequest> initWithToken();

    // Sets the address of a method of the model service and runs the transfer.
    void setURLForModelServiceMethod(std::string_view method, fnd::Value& parameters);
    // Console lines only.
    void readModels();

    const std::optional<std::string>& spotId() const { return spotId_; }
    void setSpotId(std::optional<std::string> id) { spotId_ = std::move(id); }
    const std::optional<std::string>& favSpotId() const { return favSpotId_; }
    void setFavSpotId(std::optional<std::string> id) { favSpotId_ = std::move(id); }
    // 1 asks by the favourite-spot id, anything else (or none) by the spot id.
    const std::optional<std::int64_t>& isVirtual() const { return isVirtual_; }
    void setIsVirtual(std::optional<std::int64_t> flag) { isVirtual_ = flag; }
    // Used when the id that `isVirtual` selects is not given: a place the
    // user tapped has neither.
    const std::optional<std::string>& lat() const { return lat_; }
    void setLat(std::optional<std::string> latitude) { lat_ = std::move(latitude); }
    const std::optional<std::string>& lon() const { return lon_; }
    void setLon(std::optional<std::string> longitude) { lon_ = std::move(longitude); }
    // None until a reply with status 0 was read; then one pair per model,
    // in the reply's order.
    std::optional<std::vector<ModelPair>> modelsArray() const;
    void setModelsArray(std::optional<std::vector<ModelPair>> models);
    // Replaces `names` and `ids` with the models' names and ids, in the
    // reply's order; both are empty until a reply with models was read.
    void copyModelNamesAndIds(std::vector<std::string>& names, std::vector<std::string>& ids) const;

protected:
    void main() override;
    void requestFinished() override;

private:
    void readModelSummary();

    std::optional<std::string> spotId_;
    std::optional<std::string> favSpotId_;
    std::optional<std::int64_t> isVirtual_;
    std::optional<std::string> lat_;
    std::optional<std::string> lon_;
    mutable std::mutex modelsLock_;
    std::optional<std::vector<ModelPair>> modelsArray_;
};
