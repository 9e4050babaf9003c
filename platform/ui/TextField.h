#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextContent.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

namespace ui {

class Button;
class Label;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap makes it the first responder, which
// brings up the keyboard; text then arrives through insertText() and
// deleteBackward() (the driver's typing), each change asked of the delegate
// first. The caret stays at the end of the text; while editing, a text
// longer than the field shows its end.
//
// Setting the text from code asks nobody and sends no event.
class TextField : public Control, public TextContent, public TextInputTraits {
public:
    explicit TextField(fnd::Passkey, const gfx::Rect& frame = {});
    ~TextField() override;

    std::string className() const override;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view, TextFieldViewMode mode = TextFieldViewMode::Always);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view, TextFieldViewMode mode = TextFieldViewMode::Always);

    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    // Not owned.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }

    // ---- editing --------------------------------------------------------------------
    bool canBecomeFirstResponder() const override;
    // Asks textFieldShouldBeginEditing; on success sends EditingDidBegin,
    // tells textFieldDidBeginEditing and shows the keyboard.
    bool becomeFirstResponder() override;
    // Asks textFieldShouldEndEditing; on success sends EditingDidEnd,
    // tells textFieldDidEndEditing and hides the keyboard.
    bool resignFirstResponder() override;

    // Typing: `text` goes in after the caret if the delegate agrees. True
    // when the text changed (EditingChanged is sent).
    bool insertText(const std::string& text);
    // Removes the last character if the delegate agrees.
    bool deleteBackward();
    // Any replacement, asked of the delegate like typing.
    bool replaceText(TextRange range, const std::string& replacement);
    // The return key: asks textFieldShouldReturn, then sends
    // EditingDidEndOnExit; a field with actions for that event stops editing.
    void pressReturn();
    // The clear button: asks textFieldShouldClear, then empties the text.
    bool clearText();

    const std::shared_ptr<Button>& clearButton() const { return clearButton_; }

    // What is shown: the text (bullets when secure) or else the placeholder.
    std::string displayedText() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void endTracking(gfx::Point point, bool inside) override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    void textContentDidChange(Change change) override;
    void updateLabel();
    bool shows(TextFieldViewMode mode) const;
    void textDidChangeByUser();

    std::string placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Always;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Always;
    bool secure_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Button> clearButton_;
};

} // namespace ui
