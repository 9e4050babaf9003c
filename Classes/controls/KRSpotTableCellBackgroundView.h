#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

// The background of the list cells of the map, list, station and alert
// screens: the tiled "background-tile" pattern.
class KRSpotTableCellBackgroundView : public ui::View {
public:
    explicit KRSpotTableCellBackgroundView(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<KRSpotTableCellBackgroundView> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;
};
