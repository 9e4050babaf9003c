#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace maps {

// The layer of a map view that holds its annotation views and callouts,
// covering the whole map. A touch that meets no annotation view lands on it:
// it is the bare map (MapView::isMapSurface).
class AnnotationContainerView : public ui::View {
public:
    explicit AnnotationContainerView(fnd::Passkey);

    std::string className() const override;

    // The map lays its annotation views out here.
    void setLayoutHandler(std::function<void()> handler) { layoutHandler_ = std::move(handler); }
    void layoutSubviews() override;

private:
    std::function<void()> layoutHandler_;
};

} // namespace maps
