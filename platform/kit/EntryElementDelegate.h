#pragma once

namespace kit {

class EntryElement;
class FormCell;

// What an entry element tells about its editing; every callback is
// optional. The cell is the one whose text field is being edited.
class EntryElementDelegate {
public:
    virtual ~EntryElementDelegate() = default;

    virtual void entryDidBeginEditing([[maybe_unused]] EntryElement& element,
                                      [[maybe_unused]] FormCell& cell) {}
    // After each change the user typed; the element holds the new text.
    virtual void entryEditingChanged([[maybe_unused]] EntryElement& element,
                                     [[maybe_unused]] FormCell& cell) {}
    virtual void entryDidEndEditing([[maybe_unused]] EntryElement& element, [[maybe_unused]] FormCell& cell) {
    }
    // The return key: yes ends the editing.
    virtual bool entryShouldReturn([[maybe_unused]] EntryElement& element, [[maybe_unused]] FormCell& cell) {
        return true;
    }
};

} // namespace kit
