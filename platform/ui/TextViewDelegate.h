#pragma once

#include <string>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

class TextView;

// What a text view asks and tells while it is edited. Every callback is
// optional; the questions answer yes by default. As a scroll view's
// delegate it also hears about scrolling.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // Before typed text (a newline for the return key) replaces `range`;
    // no answers no.
    virtual bool textViewShouldChangeTextInRange(TextView&, [[maybe_unused]] TextRange range,
                                                 [[maybe_unused]] const std::string& replacement) {
        return true;
    }
    // After the user changed the text (not after a change from code).
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

} // namespace ui
