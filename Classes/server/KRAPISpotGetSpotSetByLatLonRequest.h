#pragma once

#include <memory>

#include "Classes/server/KRAPISpotLatLonSearchRequest.h"

// The spots within the search radius of a position, nearest first.
class KRAPISpotGetSpotSetByLatLonRequest : public KRAPISpotLatLonSearchRequest {
public:
    using KRAPISpotLatLonSearchRequest::KRAPISpotLatLonSearchRequest;
    // A position outside the globe's ranges sends nothing: the delegate
    // hears of a failure.
    static std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest>
    requestWithLatLon(maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                      const std::shared_ptr<KRSearchRequestDelegate>& delegate);
    // The map zooms to the result.
    static std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest>
    requestWithByLatLon(maps::Coordinate coordinate,
                        const std::shared_ptr<KRSearchRequestDelegate>& delegate);

protected:
    void addSearchParameters(fnd::Value& parameters) const override;
};
