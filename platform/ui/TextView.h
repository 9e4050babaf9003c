#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextViewDelegate.h"

namespace ui {

// Several lines of text, wrapped at words, that scroll when they outgrow the
// view. An editable text view becomes the first responder on a tap (or from
// code), bringing up the keyboard; typed text then replaces the selected
// range, each change asked of the delegate first, and the return key types a
// newline. The selection is a caret where its length is 0.
//
// Setting the text from code asks nobody and puts the caret at its end.
class TextView : public ScrollView {
public:
    explicit TextView(fnd::Passkey, const gfx::Rect& frame = {});
    ~TextView() override;

    std::string className() const override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    // Extra points between lines; 0 by default.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    // In bytes of the UTF-8 text; kept inside the text.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }

    // Not owned.
    std::shared_ptr<TextViewDelegate> textDelegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    bool isEditing() const { return editing_; }

    // ---- editing --------------------------------------------------------------------
    bool canBecomeFirstResponder() const override;
    // Asks textViewShouldBeginEditing; on success tells textViewDidBeginEditing
    // and shows the keyboard.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Typing: `text` replaces the selection if the delegate agrees; the caret
    // follows it. True when the text changed.
    bool insertText(const std::string& text);
    // Removes the selection, or the character before the caret.
    bool deleteBackward();
    bool replaceText(TextRange range, const std::string& replacement);
    // The return key: a newline.
    bool pressReturn();

    void touchesEnded(const Touch& touch) override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    std::string displayedText() const override;

    // Between the view's edges and its text.
    static constexpr double kTextInset = 8;

private:
    gfx::TextStyle textStyle() const;
    void updateContentSize();

    std::string text_;
    gfx::Font font_ = gfx::Font::systemFont(12);
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    double lineSpacing_ = 0;
    bool editable_ = true;
    TextRange selection_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
};

} // namespace ui
