#include "Classes/server/KRSpotContainer.h"

#include "Classes/server/KRSpot.h"

std::shared_ptr<KRSpotContainer> KRSpotContainer::init() {
    return std::make_shared<KRSpotContainer>();
}

maps::Coordinate KRSpotContainer::coordinate() const {
    // Held in single precision like every other model position.
    constexpr float kLatitude = 89.9f;
    return {kLatitude, 0};
}
