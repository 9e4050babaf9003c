#pragma once

#include <memory>

#include "Classes/server/KRAPISpotSearchRequest.h"
#include "platform/maps/Annotation.h"

// A spot search around a position ("getSpotSetByLatLon"), nearest first. A
// position outside the globe's ranges sends nothing: the delegate hears of
// a failure.
class KRAPISpotLatLonSearchRequest : public KRAPISpotSearchRequest {
public:
    using KRAPISpotSearchRequest::KRAPISpotSearchRequest;

    maps::Coordinate coordinate() const { return coordinate_; }
    void setCoordinate(maps::Coordinate coordinate) { coordinate_ = coordinate; }

protected:
    // Queues `request` as the user's own search around `coordinate`: at most
    // a page of spots within the factories' radius, the delegate hearing of
    // the result.
    static void enqueueAround(const std::shared_ptr<KRAPISpotLatLonSearchRequest>& request,
                              maps::Coordinate coordinate, bool adjustZoomLevelAfterSearch,
                              const std::shared_ptr<KRSearchRequestDelegate>& delegate);

    void main() override;
    // What the search asks for besides the position: the radius and any
    // filter.
    virtual void addSearchParameters(fnd::Value& parameters) const = 0;

private:
    maps::Coordinate coordinate_;
};
