#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A tap: the finger lifts within a short distance of where it went down.
// Taps on controls inside the recognizer's view are left to the controls.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::string className() const override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

    bool shouldReceiveTouch(const View& hitView) const override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

    // Farther than this from the touch-down point, it is not a tap.
    static constexpr double kAllowableMovement = 10;

private:
    int tapsRequired_ = 1;
    gfx::Point start_;
};

} // namespace ui
