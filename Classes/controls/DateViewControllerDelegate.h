#pragma once

class DateViewController;

// Receives the date a DateViewController saves.
class DateViewControllerDelegate {
public:
    virtual ~DateViewControllerDelegate() = default;

    // Seconds since 1970.
    virtual void takeNewDate([[maybe_unused]] double date) {}
};
