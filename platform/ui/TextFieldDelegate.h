#pragma once

#include <cstddef>
#include <string>

namespace ui {

class TextField;

// A range of a text in bytes of its UTF-8 form.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What a text field asks and tells while it is edited. Every callback is
// optional; the questions answer yes by default.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Before typed text replaces `range` of the field's text; no answers no.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range,
                                                        const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    // The return key; the field itself does nothing more with it.
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

} // namespace ui
