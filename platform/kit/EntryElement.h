#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kit/LabelElement.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

namespace kit {

class EntryElementDelegate;

// A title and a text field. A tap on the row starts editing; each change
// the user types goes into the element at once (text()), then to the
// delegate and the value-changed handler. The label value is kept but not
// shown.
class EntryElement : public LabelElement, public ui::TextFieldDelegate {
public:
    explicit EntryElement(fnd::Passkey key, std::string title = {}, std::string labelValue = {},
                          std::string placeholder = {});

    std::string className() const override;

    const std::string& text() const { return text_; }
    // From code: no handler runs; a shown field follows at the next reload.
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    ui::KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(ui::KeyboardType type) { keyboardType_ = type; }
    ui::AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(ui::AutocapitalizationType type) { autocapitalization_ = type; }

    // Not owned.
    std::shared_ptr<EntryElementDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EntryElementDelegate> delegate) { delegate_ = std::move(delegate); }
    void setOnValueChanged(std::function<void(EntryElement&)> handler) {
        setValueChangedHandler(typed(std::move(handler)));
    }

    fnd::Value value() const override;
    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;
    void rowTapped(FormViewController& controller, FormCell* cell, const ui::IndexPath& indexPath) override;
    bool isSelectable() const override;

    // ---- ui::TextFieldDelegate, for the cell's field ------------------------------------
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void textChangedByUser(ui::TextField& field);

    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    ui::KeyboardType keyboardType_ = ui::KeyboardType::Default;
    ui::AutocapitalizationType autocapitalization_ = ui::AutocapitalizationType::Sentences;
    std::weak_ptr<EntryElementDelegate> delegate_;
};

} // namespace kit
