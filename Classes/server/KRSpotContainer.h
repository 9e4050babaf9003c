#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRContainer.h"
#include "platform/maps/Annotation.h"

class KRSpot;

// An ordered list of spots: the base of profiles and search results. The map
// places a container at a fixed point near the pole, with no texts.
//
// The list is not synchronised: it is built on the thread that reads the
// reply and then used on the main thread only.
class KRSpotContainer : public KRContainer, public maps::Annotation {
public:
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    static std::shared_ptr<KRSpotContainer> init();

    const SpotList& spots() const { return spots_; }
    SpotList& spots() { return spots_; }
    void setSpots(SpotList spots) { spots_ = std::move(spots); }

    maps::Coordinate coordinate() const override;

    KRSpotContainer() = default;

private:
    SpotList spots_;
};
