/*
 * Funnels the user's edits through replaceText(), which asks the delegate, changes text_,
 * remeasures, moves the caret and then announces the change; insertText(), deleteBackward() and
 * pressReturn() only choose the range and the replacement. Text set from code arrives in
 * textContentDidChange() instead. Both paths call updateContentSize(), which turns the wrapped
 * height into the scroll view's content size. Gaining or losing focus goes in a fixed order: the
 * delegate's answer, the responder change, the editing_ flag, the delegate's notice, the keyboard.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationNames.h"

namespace ui {

namespace {

// The start of the UTF-8 character that ends before `end`.
size_t characterStartBefore(const std::string& text, size_t end) {
    size_t at = end;
    while (at > 0) {
        --at;
        // Continuation bytes have 10 as their top two bits and are stepped over. In "aé" (61 C3
        // A9) with end 3, A9 is passed and C3 stops the loop at 1. An end of 0 gives 0.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            break;
        }
    }
    return at;
}

} // namespace

TextView::TextView(fnd::Passkey key, const gfx::Rect& frame)
    : ScrollView(key, frame), TextContent(gfx::Font::systemFont(12)) {
    setBackgroundColor(gfx::Color::whiteColor());
    setAlwaysBounceVertical(true);
}

TextView::~TextView() = default;

std::string TextView::className() const {
    return "TextView";
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
    delegate_ = delegate;
    // An expired delegate locks to null, so the scroll view then gets an empty pointer as well.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::textContentDidChange(Change change) {
    switch (change) {
    case Change::Text:
        // Written directly, because setSelectedRange() would tell the delegate about a selection
        // change.
        selection_ = {text_.size(), 0};
        updateContentSize();
        return;
    case Change::Font:
        updateContentSize();
        return;
    case Change::Color:
    case Change::Alignment:
        setNeedsDisplay();
        return;
    }
}

void TextView::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    updateContentSize();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable) {
        resignFirstResponder();
    }
}

void TextView::setSelectedRange(TextRange range) {
    // Limited to the text before the comparison, so a request beyond the end that lands on the
    // current selection is silent too.
    range = rangeInText(range);
    if (range == selection_) {
        return;
    }
    selection_ = range;
    if (auto d = textDelegate()) {
        d->textViewDidChangeSelection(*this);
    }
}

gfx::TextStyle TextView::textStyle() const {
    gfx::TextStyle style;
    style.font = font();
    style.color = textColor();
    style.alignment = textAlignment();
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    style.lineSpacing = lineSpacing_;
    return style;
}

void TextView::updateContentSize() {
    // A view 320 wide leaves 304 for the text; one narrower than both insets gives 0, not a
    // negative width.
    const double width = std::max(0.0, bounds().width() - 2 * kTextInset);
    const gfx::Size text = gfx::TextLayout::measure(text_, textStyle(), {width, 0});
    setContentSize({bounds().width(), std::ceil(text.height) + 2 * kTextInset});
    setNeedsDisplay();
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Line breaks depend on the width, so the height is measured again at each layout.
    updateContentSize();
}

gfx::Rect TextView::textArea() const {
    const double width = std::max(0.0, bounds().width() - 2 * kTextInset);
    // The height comes from the last measurement, so updateContentSize() has to follow a change of
    // text or style before this is used.
    return {kTextInset, kTextInset, width, contentSize().height};
}

void TextView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    context.drawText(text_, textArea(), textStyle());
}

gfx::Rect TextView::occupiedRect() const {
    if (text_.empty()) {
        return gfx::Rect::null();
    }
    const gfx::Rect area = textArea();
    return gfx::TextLayout(text_, textStyle(), area.size).inkRect(area);
}

// ---- editing --------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const {
    return editable_;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // Keeps the view alive until the return: a delegate callback may drop the last other
    // reference, and members are still used afterwards.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = textDelegate(); d && !d->textViewShouldBeginEditing(*this)) {
        return false;
    }
    // The hold spans the responder change, during which another text view giving up the status
    // would call Keyboard::hide(). The release comes before the failure return, so both outcomes
    // end the hold.
    Keyboard::holdHiding();
    const bool became = ScrollView::becomeFirstResponder();
    Keyboard::releaseHiding(became);
    if (!became) {
        return false;
    }
    // Set before the delegate is told, so isEditing() is already true inside its callback.
    editing_ = true;
    if (auto d = textDelegate()) {
        d->textViewDidBeginEditing(*this);
    }
    Keyboard::show();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = textDelegate(); d && !d->textViewShouldEndEditing(*this)) {
        return false;
    }
    // On a refusal here editing_ and the keyboard stay as they were.
    if (!ScrollView::resignFirstResponder()) {
        return false;
    }
    editing_ = false;
    if (auto d = textDelegate()) {
        d->textViewDidEndEditing(*this);
    }
    Keyboard::hide();
    return true;
}

bool TextView::replaceText(TextRange range, const std::string& replacement) {
    range = rangeInText(range);
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = textDelegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement)) {
        return false;
    }
    // This bypasses textContentDidChange(), which would put the caret at the end of the text, so
    // the size is updated by hand.
    text_.replace(range.location, range.length, replacement);
    updateContentSize();
    // Replacing 2 bytes at 3 with "abc" puts the caret at 6. This must follow the change of text_,
    // since the range is limited to the current text. If the caret moves, the delegate hears of
    // that before textViewDidChange().
    setSelectedRange({range.location + replacement.size(), 0});
    if (auto d = textDelegate()) {
        d->textViewDidChange(*this);
    }
    fnd::NotificationCenter::defaultCenter().postFromSender(kTextViewTextDidChangeNotification, keep);
    return true;
}

bool TextView::insertText(const std::string& text) {
    return replaceText(selection_, text);
}

bool TextView::deleteBackward() {
    if (selection_.length > 0) {
        return replaceText(selection_, "");
    }
    if (selection_.location == 0) {
        return false;
    }
    const size_t start = characterStartBefore(text_, selection_.location);
    // The range covers the whole UTF-8 sequence, so no partial character is left behind.
    return replaceText({start, selection_.location - start}, "");
}

bool TextView::pressReturn() {
    return insertText("\n");
}

void TextView::touchesEnded(const Touch& touch) {
    // Read before the base class ends the touch, so the answer describes the touch as it was
    // tracked.
    const bool dragged = touchBecameDrag();
    ScrollView::touchesEnded(touch);
    if (!dragged && editable_) {
        becomeFirstResponder();
    }
}

std::string TextView::displayedText() const {
    return text_;
}

std::string TextView::description() const {
    std::string text = ScrollView::description() + " " + describeText(text_);
    if (editing_) {
        text += " editing";
    }
    if (!editable_) {
        text += " read-only";
    }
    return text;
}

} // namespace ui
