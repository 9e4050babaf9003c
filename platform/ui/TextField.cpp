/*
 * Runs a single-line text input: a label shows the text, the placeholder or bullets, and layout
 * fits it between the side views and the clear button. Changes to the text or its style go through
 * updateLabel, which also asks for layout. User edits ask the delegate first and then announce
 * themselves through textDidChangeByUser, while the setters only refresh the label. Becoming and
 * resigning first responder switch editing_, which layout reads to decide what is visible and
 * which end of a long text is cut.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NotificationNames.h"

namespace ui {

namespace {

constexpr double kHorizontalPadding = 7;
constexpr double kClearButtonSize = 19;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once. A combining mark is a code point of its own and counts separately.
size_t codePointCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The start of the last UTF-8 character of `text`.
size_t lastCharacterStart(const std::string& text) {
    // Steps back over continuation bytes to a lead byte. For "a" followed by a three-byte
    // character the size is 4, and the walk passes 3 and 2 and stops at 1. An empty text gives 0.
    size_t at = text.size();
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            break;
        }
    }
    return at;
}

std::string bullets(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += "\xE2\x80\xA2";
    }
    return out;
}

} // namespace

TextField::TextField(fnd::Passkey key, const gfx::Rect& frame)
    : Control(key, frame), TextContent(gfx::Font::systemFont(17)), label_(fnd::make<Label>()),
      clearButton_(fnd::make<Button>(ButtonType::Custom)) {
    addSubview(label_);
    clearButton_->setTitle("\xE2\x9C\x95");
    clearButton_->setTitleColor(gfx::Color::grayColor());
    clearButton_->setAccessibilityLabel("Clear text");
    clearButton_->setHidden(true);
    // The handler captures nothing and finds the field through the button's superview, so the
    // button holds no reference to the field. The button must therefore stay a direct subview.
    clearButton_->addTarget(
        [](Control& sender) {
            if (auto field = std::dynamic_pointer_cast<TextField>(sender.superview())) {
                field->clearText();
            }
        },
        ControlEvent::TouchUpInside);
    addSubview(clearButton_);
    updateLabel();
}

TextField::~TextField() = default;

std::string TextField::className() const {
    return "TextField";
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    updateLabel();
}

void TextField::textContentDidChange(Change) {
    updateLabel();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    if (style == TextBorderStyle::RoundedRect) {
        setBackgroundColor(gfx::Color::whiteColor());
    }
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    // Layout decides whether the button is visible, so a new mode needs only a layout pass.
    setNeedsLayout();
}

// A null view just removes the present one. The view keeps its own size, which layout reads from
// its frame.
void TextField::setLeftView(std::shared_ptr<View> view, TextFieldViewMode mode) {
    if (leftView_) {
        leftView_->removeFromSuperview();
    }
    leftView_ = std::move(view);
    leftViewMode_ = mode;
    if (leftView_) {
        addSubview(leftView_);
    }
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view, TextFieldViewMode mode) {
    if (rightView_) {
        rightView_->removeFromSuperview();
    }
    rightView_ = std::move(view);
    rightViewMode_ = mode;
    if (rightView_) {
        addSubview(rightView_);
    }
    setNeedsLayout();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    updateLabel();
}

std::string TextField::displayedText() const {
    if (text_.empty()) {
        return placeholder_;
    }
    // One bullet stands for each code point, not each byte. The placeholder above is shown as it
    // is, even in a secure field.
    return secure_ ? bullets(codePointCount(text_)) : text_;
}

void TextField::updateLabel() {
    label_->setText(displayedText());
    label_->setFont(font());
    label_->setTextAlignment(textAlignment());
    label_->setTextColor(text_.empty() ? gfx::Color::withWhite(0.7) : textColor());
    // Needed even when the label's size stays the same, because the clear button appears or goes
    // as the text gains or loses its content.
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

void TextField::layoutSubviews() {
    gfx::Rect area = bounds().insetBy(borderStyle_ == TextBorderStyle::None ? 0 : kHorizontalPadding, 0);
    // A field too narrow for the padding falls back to its full bounds.
    if (area.isNull()) {
        area = bounds();
    }
    // Sets a side view against the edge of the bounds, centred vertically, and takes its width out
    // of the area left for the text. In a bordered field 200 wide the area runs from 7 to 193; a
    // left view 30 wide leaves 30 to 193, and a right view 30 wide then leaves 30 to 170. A hidden
    // view takes nothing.
    auto placeSide = [&](const std::shared_ptr<View>& view, TextFieldViewMode mode, bool left) {
        if (!view) {
            return;
        }
        const bool visible = shows(mode);
        view->setHidden(!visible);
        if (!visible) {
            return;
        }
        const gfx::Size size = view->frame().size;
        const double x = left ? bounds().minX() : bounds().maxX() - size.width;
        view->setFrame({x, bounds().midY() - size.height / 2, size.width, size.height});
        if (left) {
            area = {x + size.width, area.minY(), std::max(0.0, area.maxX() - x - size.width), area.height()};
        } else {
            area.size.width = std::max(0.0, x - area.minX());
        }
    };
    placeSide(leftView_, leftViewMode_, true);
    placeSide(rightView_, rightViewMode_, false);
    // Comes after the side views because the button sits at the end of what they leave. With an
    // area from 30 to 170 it starts at 151, and the label gets 151 - 30 - 2 = 119.
    const bool clearVisible = !text_.empty() && shows(clearButtonMode_);
    clearButton_->setHidden(!clearVisible);
    if (clearVisible) {
        const double x = area.maxX() - kClearButtonSize;
        clearButton_->setFrame(
            {x, bounds().midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize});
        area.size.width = std::max(0.0, x - area.minX() - 2);
    }
    label_->setFrame(area);
    // Being edited, a text longer than the field shows its end, where the
    // caret is; at rest its beginning.
    label_->setLineBreakMode(editing_ ? gfx::LineBreakMode::TruncateHead : gfx::LineBreakMode::TruncateTail);
    label_->setTruncatesByDesign(editing_);
}

gfx::Size TextField::sizeThatFits(gfx::Size size) const {
    // The width is passed through. A line height of 20.3 rounds up to 21, and a border adds 12,
    // giving 33.
    return {size.width, std::ceil(font().lineHeight()) + (borderStyle_ == TextBorderStyle::None ? 0 : 12)};
}

void TextField::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    switch (borderStyle_) {
    case TextBorderStyle::None:
        return;
    case TextBorderStyle::Line:
        context.setStrokeColor(gfx::Color::blackColor());
        context.setLineWidth(1);
        // The half-point inset keeps a 1-point stroke centred on its path inside the rectangle.
        context.strokeRect(rect.insetBy(0.5, 0.5));
        return;
    case TextBorderStyle::Bezel:
        context.setStrokeColor(gfx::Color::grayColor());
        context.setLineWidth(1);
        context.strokeRect(rect.insetBy(0.5, 0.5));
        return;
    case TextBorderStyle::RoundedRect:
        context.setStrokeColor(gfx::Color::withWhite(0.8));
        context.setLineWidth(1);
        context.strokeRoundedRect(rect.insetBy(0.5, 0.5), 5);
        return;
    }
}

// ---- editing ------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // The delegate and the action handlers may drop the last outside reference to the field; this
    // one keeps it alive until the method returns. The other editing methods do the same.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    // Another text field that resigns during the switch calls Keyboard::hide(), so hiding is held
    // meanwhile. The release comes before the failure return, so each hold is matched by a release
    // on both paths.
    Keyboard::holdHiding();
    const bool became = Control::becomeFirstResponder();
    Keyboard::releaseHiding(became);
    if (!became) {
        return false;
    }
    editing_ = true;
    // This clearing does not ask textFieldShouldClear and sends no EditingChanged event or
    // notification.
    if (clearsOnBeginEditing_) {
        text_.clear();
        updateLabel();
    }
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    Keyboard::show();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) {
        return false;
    }
    if (!Control::resignFirstResponder()) {
        return false;
    }
    // Reached only once the delegate and the base class have both agreed; a refusal by either
    // leaves editing_ and the keyboard as they were.
    editing_ = false;
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    Keyboard::hide();
    return true;
}

bool TextField::replaceText(TextRange range, const std::string& replacement) {
    // Offsets are in bytes. The range is cut to the text first, so the delegate sees the range
    // that is to be replaced.
    range = rangeInText(range);
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement)) {
        return false;
    }
    text_.replace(range.location, range.length, replacement);
    textDidChangeByUser();
    return true;
}

bool TextField::insertText(const std::string& text) {
    // Typed text goes to the end, as an empty range placed there.
    return replaceText({text_.size(), 0}, text);
}

bool TextField::deleteBackward() {
    if (text_.empty()) {
        return false;
    }
    // Removes a whole code point, so no partial UTF-8 sequence is left behind.
    const size_t start = lastCharacterStart(text_);
    return replaceText({start, text_.size() - start}, "");
}

void TextField::textDidChangeByUser() {
    // The label is updated before anyone is told, so listeners find the field already showing the
    // new text.
    updateLabel();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    fnd::NotificationCenter::defaultCenter().postFromSender(kTextFieldTextDidChangeNotification,
                                                            weak_from_this().lock());
}

void TextField::pressReturn() {
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) {
        return;
    }
    // Read before the event is sent, since a handler could change the registered actions. Without
    // such an action, return leaves the field in editing.
    const bool endsEditing = hasActions(ControlEvent::EditingDidEndOnExit);
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (endsEditing) {
        resignFirstResponder();
    }
}

bool TextField::clearText() {
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) {
        return false;
    }
    // The delegate has already been asked, even for an empty text; success is then reported
    // without a change event.
    if (text_.empty()) {
        return true;
    }
    text_.clear();
    textDidChangeByUser();
    return true;
}

void TextField::endTracking(gfx::Point, bool inside) {
    if (inside) {
        // If the field is disabled or the delegate refuses, the touch has no further effect here.
        becomeFirstResponder();
    }
}

std::string TextField::description() const {
    // Uses the displayed text, so a secure entry appears in the description as bullets.
    std::string text = View::description() + " " + describeText(displayedText());
    if (text_.empty() && !placeholder_.empty()) {
        text += " placeholder";
    }
    if (editing_) {
        text += " editing";
    }
    if (!isEnabled()) {
        text += " disabled";
    }
    return text;
}

} // namespace ui
