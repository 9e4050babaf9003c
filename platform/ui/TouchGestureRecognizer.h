#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Reports the finger as it is: Began when it goes down, Changed with every
// move, Ended when it lifts. It recognizes at once but leaves the touched
// view its touches, so that a map can watch a finger without taking taps
// from its annotations.
class TouchGestureRecognizer : public GestureRecognizer {
public:
    explicit TouchGestureRecognizer(fnd::Passkey, Action action = {});

    std::string className() const override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
};

} // namespace ui
