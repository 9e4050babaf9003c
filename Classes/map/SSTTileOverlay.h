#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/map/OffsetWorldTileOverlay.h"

// Sea-surface temperature from the radar host's "sst" service, for the
// date in the setting "sst_date", read again for every tile address so that
// a new date takes effect for every tile not yet drawn.
class SSTTileOverlay : public OffsetWorldTileOverlay {
public:
    static std::shared_ptr<SSTTileOverlay> init();

    std::string urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) override;
    // Names the layer where a test or an assistive reader asks for it.
    std::optional<std::string> title() const override { return kTitle; }

    static constexpr const char* kTitle = "sea_temperature";
};
