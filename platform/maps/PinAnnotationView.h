#pragma once

#include "platform/maps/AnnotationView.h"

namespace maps {

enum class PinColor { Red, Green, Purple };

// The standard marker: a pin whose needle point stands on the coordinate,
// drawn by the map itself. The map uses it for annotations its delegate
// gives no view.
class PinAnnotationView : public AnnotationView {
public:
    PinAnnotationView(fnd::Passkey, std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override;

    PinColor pinColor() const { return color_; }
    void setPinColor(PinColor color);
    // Kept for callers; pins appear in place (animations end at once here).
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool animates) { animatesDrop_ = animates; }

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr double kPinWidth = 20;
    static constexpr double kPinHeight = 38;

private:
    PinColor color_ = PinColor::Red;
    bool animatesDrop_ = false;
};

} // namespace maps
