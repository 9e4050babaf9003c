#pragma once

// A form that can hold values the rider set without typing: a wheel turned,
// a stepper or a switch moved, a wind meter's reading taken. Closing it
// would throw them away as it would typed text, so an address that opens a
// page keeps such a form under the page while it says so. Main thread only.
class RiderInputHolder {
public:
    virtual ~RiderInputHolder() = default;

    // Whether the form holds values the rider set, or the rider is setting
    // one on a screen it opened for that.
    virtual bool holdsRiderInput() const = 0;
};
