#pragma once

#include "platform/maps/AnnotationView.h"

namespace maps {

// The map's own marker of the user's position: a blue dot in a white ring.
class UserLocationView : public AnnotationView {
public:
    UserLocationView(fnd::Passkey, std::shared_ptr<Annotation> annotation);

    std::string className() const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr const char* kReuseIdentifier = "UserLocation";
    static constexpr double kDiameter = 22;
};

} // namespace maps
