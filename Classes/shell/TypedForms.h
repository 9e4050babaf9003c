#pragma once

#include <memory>
#include <vector>

namespace fnd {
struct Notification;
}
namespace ui {
class ViewController;
}

// Which of the screens presented over the main screens hold text the rider
// typed: a form with typing in it (a report's description, a feedback text,
// a name) holds work that closing it would throw away. A presentation counts
// from the first character typed into a text field or text view it shows
// (in any screen of its navigation stack) until it closes; text set by the
// application does not count. Dialogs (alerts) are no presented screens.
// Values set without typing are the forms' own to tell (RiderInputHolder).
//
// Main thread only. Listens from construction to destruction.
class TypedForms {
public:
    TypedForms();
    ~TypedForms();
    TypedForms(const TypedForms&) = delete;
    TypedForms& operator=(const TypedForms&) = delete;

    // Whether the rider has typed into `screen` while it was presented.
    bool holdsTypedText(const ui::ViewController& screen) const;
    // Whether `screen` holds text typed into it, or a form of it (`screen`
    // or a screen of its navigation stack) holds values the rider set.
    bool holdsRiderInput(const ui::ViewController& screen) const;

private:
    void textDidChange(const fnd::Notification& notification);

    // Presentations typed into; one that has closed is dropped at the next
    // typing, so the list never holds more than the screens on show.
    std::vector<std::weak_ptr<ui::ViewController>> typedInto_;
};
