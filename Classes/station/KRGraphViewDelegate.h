#pragma once

// What a graph view reports of the gestures on it.
class KRGraphViewDelegate {
public:
    virtual ~KRGraphViewDelegate() = default;
    virtual void spotGraphDoubleTap() {}
    virtual void spotGraphSwipe() {}
};
