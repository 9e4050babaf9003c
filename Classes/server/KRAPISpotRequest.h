#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPISpotRequest;
class KRSpot;

// The callbacks of the requests that answer with a plain spot set: the list,
// the active alerts and the guest's local profile.
class KRSpotSetRequestDelegate {
public:
    virtual ~KRSpotSetRequestDelegate() = default;
    virtual void spotSetRequestSucceeded(KRAPISpotRequest&) {}
    virtual void spotSetRequestFailed() {}
};

// Base of the requests of the spot service. Every method of that service
// answers with the same columnar table ("data_names" and rows of
// "data_values"), which becomes KRSpot objects with their latest
// KRObservation.
class KRAPISpotRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    static constexpr std::uint64_t kDefaultPageSize = 100;
    static constexpr std::uint64_t kSortByDistance = 1;

    static std::shared_ptr<KRAPISpotRequest> initWithToken();

    // The server's word for a sort code; an unknown code is reported and
    // sorts by rank.
    static std::string sortOrderString(std::uint64_t sortOrder);

    // The spots of a reply's table, in reply order, each marked for a graph
    // reload when `manualRequest`. Rows that cannot become a spot are
    // reported and skipped. Reads the table whatever the reply's status.
    static SpotList spotsFromReply(const fnd::Value& reply, bool manualRequest);

    // Adds the unit words, the spot types, the page and the sort order to the
    // method's own parameters and sets the address.
    void setURLForSpotServiceMethod(std::string_view method, fnd::Value& parameters);
    // Fills receivedSpots from the reply when its status is success.
    void readSpots();

    std::uint64_t maxNumberOfSpotsReturned() const { return maxNumberOfSpotsReturned_; }
    void setMaxNumberOfSpotsReturned(std::uint64_t count) { maxNumberOfSpotsReturned_ = count; }
    std::uint64_t sortOrder() const { return sortOrder_; }
    void setSortOrder(std::uint64_t sortOrder) { sortOrder_ = sortOrder; }
    // Kept for callers; the "spot_types" parameter follows its own rules.
    const std::vector<std::uint64_t>& spotTypes() const { return spotTypes_; }
    void setSpotTypes(std::vector<std::uint64_t> spotTypes) { spotTypes_ = std::move(spotTypes); }
    const SpotList& receivedSpots() const { return receivedSpots_; }

private:
    std::uint64_t maxNumberOfSpotsReturned_ = kDefaultPageSize;
    std::uint64_t sortOrder_ = kSortByDistance;
    std::vector<std::uint64_t> spotTypes_;
    SpotList receivedSpots_;
};
