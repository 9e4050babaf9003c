#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextContent.h"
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
class TextView : public ScrollView, public TextContent, public TextInputTraits {
public:
    explicit TextView(fnd::Passkey, const gfx::Rect& frame = {});
    ~TextView() override;

    std::string className() const override;

    // Extra points between lines; 0 by default.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    // In bytes of the UTF-8 text; kept inside the text.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);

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
    // Where its letters are, in content coordinates: a view laid over the
    // text view (a character count) is to keep clear of them.
    gfx::Rect occupiedRect() const override;
    std::string description() const override;
    std::string displayedText() const override;

    // Between the view's edges and its text.
    static constexpr double kTextInset = 8;

private:
    // Text set from code puts the caret at its end.
    void textContentDidChange(Change change) override;
    gfx::TextStyle textStyle() const;
    // Where the text is drawn, in content coordinates.
    gfx::Rect textArea() const;
    void updateContentSize();

    double lineSpacing_ = 0;
    bool editable_ = true;
    TextRange selection_;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
};

} // namespace ui
