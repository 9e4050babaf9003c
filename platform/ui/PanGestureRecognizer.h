#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A drag: begins once the finger has moved a few points, changes with every
// move after that and ends when it lifts.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::string className() const override;
    // Not for a drag that starts on another view's control that follows
    // drags itself.
    bool shouldReceiveTouch(const View& hitView) const override;

    // The movement since the pan began (or since the last setTranslation),
    // in `view`'s coordinates (the window's for null).
    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

    static constexpr double kMinimumMovement = 10;

private:
    gfx::Point start_;
    gfx::Point current_;
};

} // namespace ui
