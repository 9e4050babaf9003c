#pragma once

#include <memory>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "platform/maps/Annotation.h"

// The spots within the search radius of a position, nearest first.
class KRAPISpotGetSpotSetByLatLonRequest : public KRAPISpotSearchRequest {
public:
    using KRAPISpotSearchRequest::KRAPISpotSearchRequest;
    // A position outside the globe's ranges sends nothing: the delegate
    // hears of a failure.
    static std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest>
    requestWithLatLon(maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                      const std::shared_ptr<KRSearchRequestDelegate>& delegate);
    // The map zooms to the result.
    static std::shared_ptr<KRAPISpotGetSpotSetByLatLonRequest>
    requestWithByLatLon(maps::Coordinate coordinate,
                        const std::shared_ptr<KRSearchRequestDelegate>& delegate);

    maps::Coordinate coordinate() const { return coordinate_; }
    void setCoordinate(maps::Coordinate coordinate) { coordinate_ = coordinate; }

protected:
    void main() override;

private:
    maps::Coordinate coordinate_;
};
