#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPISpotRequest.h"
#include "platform/maps/Annotation.h"

class KRAPISpotSearchRequest;
class KRSearchResult;

// The callbacks of the requests whose reply also describes a search: the map
// box, the text search, the position and the nearby tide stations.
class KRSearchRequestDelegate {
public:
    virtual ~KRSearchRequestDelegate() = default;
    virtual void searchRequestSucceeded(KRAPISpotSearchRequest&) {}
    virtual void searchRequestFailed() {}
};

// A spot request whose reply carries search meta-data besides the table:
// where and how far the server searched and how many spots it found.
class KRAPISpotSearchRequest : public KRAPISpotRequest {
public:
    using KRAPISpotRequest::KRAPISpotRequest;
    static constexpr std::uint64_t kDefaultSearchDistanceInKM = 100;
    // Map boxes and position searches ask for no more.
    static constexpr std::uint64_t kSearchPageSize = 20;

    static std::shared_ptr<KRAPISpotSearchRequest> initWithToken();

    std::uint64_t searchDistanceInKM() const { return searchDistanceInKM_; }
    void setSearchDistanceInKM(std::uint64_t distance) { searchDistanceInKM_ = distance; }
    bool adjustZoomLevelAfterSearch() const { return adjustZoomLevelAfterSearch_; }
    void setAdjustZoomLevelAfterSearch(bool adjust) { adjustZoomLevelAfterSearch_ = adjust; }
    // The search meta-data with the received spots; the empty result after a
    // status other than success and no data. None until a reply was read.
    const std::shared_ptr<KRSearchResult>& searchResult() const { return searchResult_; }

protected:
    void requestFinished() override;

    // Positions outside the globe's ranges make no sense to the server.
    static bool isUsableCoordinate(const maps::Coordinate& coordinate);
    // For an input that makes the call pointless: status 6 without a reply,
    // and no address, so that the delegate hears of a failure.
    void runWithoutAddress();
    // The radius of the factories, cut to whole kilometres.
    static std::uint64_t searchDistanceOfFacade();

private:
    void buildSearchResult();

    std::uint64_t searchDistanceInKM_ = kDefaultSearchDistanceInKM;
    bool adjustZoomLevelAfterSearch_ = false;
    std::shared_ptr<KRSearchResult> searchResult_;
};
