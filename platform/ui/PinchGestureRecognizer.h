#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Two fingers moving apart or together: begins once their distance has
// changed by a few points, changes with every move after that and ends
// when either finger lifts.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::string className() const override;

    // The fingers' distance now against their distance when the second
    // finger came down (or since the last setScale).
    double scale() const { return scale_; }
    void setScale(double scale);
    // The point halfway between the fingers, in `view`'s coordinates (the
    // window's for null).
    gfx::Point centroidInView(const View* view) const;
    // The same when the second finger came down.
    gfx::Point startCentroidInView(const View* view) const;
    // Fingers on the screen: 0, 1 or 2.
    int numberOfTouches() const { return int(down_[0]) + int(down_[1]); }

    bool followsSecondFinger() const override { return true; }
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void reset() override;

    static constexpr double kMinimumChange = 4;

private:
    double distance() const;
    void track(const Touch& touch);

    gfx::Point fingers_[2];
    bool down_[2] = {false, false};
    double startDistance_ = 0;
    gfx::Point startCentroid_;
    double scale_ = 1;
};

} // namespace ui
